// The Torbelle bonus, the top feature: a ring board on the top screen whose light spins until
// Start stops it on the segment a script names, paying cash coin by coin, moving in on arrows,
// until an end segment; the script pays the part's planned prize in whole pounds.
#pragma once

#include "engine/DeadlineTimer.h"
#include "rules/features/TorbellePlan.h"

#include <array>
#include <memory>

class CAudio;
class CNode2D;
class CVideoClip;
class GameContext;
class PlayInput;
struct TorbelleScript;
enum class PlayState : int;

class TorbelleBonusState {
public:
    static constexpr int kBlastFrames = 15;
    static constexpr int kIntroFrames = 25;
    static constexpr float kSpinSeconds = 10.0f;
    static constexpr float kFirstCoinSeconds = 0.5f;
    static constexpr float kCoinSpeedUp = 1.5f;
    static constexpr float kShortestFlightSeconds = 0.25f;

    /// The bonus's steps, numbered as the flow has always numbered them.
    enum class Step : int {
        Open = 0,        // one frame: the board clip on the display
        Intro = 1,       // the board's intro, a frame a game frame up to frame 25
        Script = 2,      // one frame: the script for the part's prize
        Spin = 3,        // the light spins until Start (by itself after 10 s), then stops on the script's segment
        Arrow = 4,       // the 15-frame blast, then the next ring in
        Pay = 5,         // a cash segment's value, coin by coin
        End = 6,         // one frame: the end segment's sounds
        EndPause = 7,    // 2.5 s, then back to the award
        Done = 255,      // one frame: back to the award
    };

    TorbelleBonusState(GameContext& game, PlayInput& input);
    ~TorbelleBonusState();

    void enter();
    PlayState step();

    Step bonusStep() const { return m_step; }
    /// Pence paid out in this bonus so far.
    int bonusTotal() const { return m_total; }
    const TorbellePlan& plan() const { return m_plan; }
    int ring() const { return m_ring; }

private:
    static constexpr int kMostCoins = 64;

    struct Scene {
        CNode2D* display = nullptr;
        CVideoClip* clip = nullptr;
        CNode2D* bank = nullptr;
        std::array<CNode2D*, kMostCoins> coins{};
        int coinCount = 0;
        CAudio* pressStart = nullptr;
        CAudio* spinStopping = nullptr;
        CAudio* arrow = nullptr;
        CAudio* cashWin = nullptr;
        CAudio* spin = nullptr;
        CAudio* end = nullptr;
        CAudio* lose = nullptr;
        CAudio* music = nullptr;
    };

    void lookUp();
    void makeBlasts();
    Step openBoard();
    Step intro();
    Step drawScript();
    Step startSpin();
    Step spin();
    Step stopOnScript();
    Step landed();
    Step blast();
    Step startPaying(int value, int x, int y, Step after);
    Step pay();
    void launchCoin(float flightSeconds);
    Step endSegment();
    Step finishScript();
    PlayState done();
    const TorbelleScript* script() const;
    void showBoardFrame(int frame);

    GameContext& m_game;
    PlayInput& m_input;
    Scene m_scene;
    // The blast's 15 pictures, one node each, made once with the first board and kept on the
    // top layer: a blast frame then only shows another node, with nothing loaded or made.
    std::array<std::unique_ptr<CNode2D>, kBlastFrames> m_blasts;

    Step m_step = Step::Open;
    TorbellePlan m_plan;
    int m_total = 0;
    int m_ring = 0;
    int m_position = 0;
    bool m_stopping = false;
    int m_stopCounter = 0;
    int m_headlessIntroFrame = 0;   // without a display: the intro's frames so far
    int m_blastShown = 0;        // blast pictures shown so far
    bool m_payStarted = false;
    int m_remaining = 0;
    int m_coinsUsed = 0;
    float m_coinInterval = kFirstCoinSeconds;
    int m_payX = 0, m_payY = 0;
    Step m_afterPay = Step::Spin;
    DeadlineTimer m_spinTimer;
    DeadlineTimer m_payTimer;
    DeadlineTimer m_endPause;
};
