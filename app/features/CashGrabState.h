// Dode Vudu: nine prize tiles on a wheel round the top screen, a highlight running round it,
// Start to slow it down, and the tile it stops on is the part's win ("Lose" included).
#pragma once

#include "app/features/CashGrabDeal.h"
#include "engine/DeadlineTimer.h"

#include <array>
#include <cstdint>

class CAudio;
class CNode2D;
class GameContext;
class PlayInput;
enum class PlayState : int;

/// How a tile flies off the screen when the wheel is over; the tile's slot 0 points at it.
struct TileFling {
    float vx = 0.0f, vy = 0.0f;           // pixels a frame, taken off x and y
    float dx = 0.0f, dy = 0.0f;           // what vx and vy lose each frame until their limits
    float limitX = 0.0f, limitY = 0.0f;
    float spin = 0.0f;                    // degrees a frame
    float scaleStep = 0.0f;
    bool playAnimations = true;
};

class CashGrabState {
public:
    static constexpr float kReadySeconds = 1.0f;
    static constexpr float kMinimumSpinSeconds = 0.25f;
    static constexpr float kDecisionSeconds = 15.0f;
    static constexpr float kTurnSeconds = 0.0125f;       // one step of the turning wheel
    static constexpr float kWellDoneSeconds = 1.5f;

    /// The steps of a wheel; the deal is the state's entry.
    enum class Step : int {
        Ready = 1,       // the tiles fly in; waits 1 s before the wheel turns
        Turning = 2,     // turns until Start (not too early, not held from before) or 15 s
        Slowing = 3,     // eighteen ever slower steps to the tile that wins
        Stopped = 4,     // one frame: "well done" for a win
        Showing = 5,     // waits for "well done" to finish
        End = 6,         // one frame: the tiles are flung off and the win is counted
    };

    CashGrabState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}
    /// Tiles still flying would point at records that go with this state.
    ~CashGrabState();
    CashGrabState(const CashGrabState&) = delete;
    CashGrabState& operator=(const CashGrabState&) = delete;

    void enter();
    PlayState step();

    Step currentStep() const { return m_step; }
    const CashGrabDeal& deal() const { return m_deal; }
    int highlighted() const { return m_highlight; }
    /// The wheel turns forward and the highlight moves back one tile at each step.
    bool turnsForward() const { return m_forward; }
    float wheelAngle() const { return m_angle; }
    int win() const { return m_win; }

private:
    struct Scene {
        CNode2D* title = nullptr;
        CNode2D* polo = nullptr;
        CNode2D* wellDone = nullptr;
        std::array<CNode2D*, kDodeVuduWheelTiles> tiles{};
        CAudio* tink = nullptr;
        CAudio* missCoin = nullptr;
        CAudio* cashWin = nullptr;
        CAudio* gameOver = nullptr;
        CAudio* music = nullptr;
    };

    void lookUp();
    void showTitleAndPolo();
    void dealTiles();
    Step waitToTurn();
    Step turn();
    Step slowDown();
    Step stop();
    PlayState finish();
    void flingTiles();
    static void releaseTiles(const std::array<CNode2D*, kDodeVuduWheelTiles>& tiles);

    void turnWheel(float degrees);
    void moveHighlight();
    void placeTiles(std::uint32_t otherTint);
    int highlightedValue() const;

    GameContext& m_game;
    PlayInput& m_input;
    Scene m_scene;
    CashGrabDeal m_deal;
    std::array<TileFling, kDodeVuduWheelTiles> m_flings{};

    Step m_step = Step::Ready;
    float m_angle = 0.0f;            // degrees, in [0, 360)
    bool m_forward = false;
    int m_highlight = 0;
    int m_stepsDone = 0;
    float m_stepInterval = kTurnSeconds;
    int m_win = 0;
    bool m_startLatch = false;       // Start was seen up since the wheel began to turn
    DeadlineTimer m_phase;
    DeadlineTimer m_minimumSpin;
    DeadlineTimer m_decision;
    DeadlineTimer m_stepTimer;
};
