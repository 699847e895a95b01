// The feature award: which feature is played and for how much, its parts (repeats), the entry
// and repeat clips, "you have won" after each part, and the one feature payment at the end.
#pragma once

#include "engine/DeadlineTimer.h"

#include <array>

class CAudio;
class CNode2D;
class GameContext;
struct StoredPlay;
enum class PlayState : int;

class FeatureAwardState {
public:
    static constexpr int kFigures = 8;

    /// The award's steps, numbered as the flow has always numbered them.
    enum class Step : int {
        Choose = 0,       // one frame: the feature, its prize and its parts
        Fanfare = 1,      // waits 1.75 s, then the entry clip and the music
        Clip = 2,         // waits for the entry (or repeat) clip, then plays the part
        PartOver = 3,     // one frame, back from the feature: "you have won" if it won
        YouHaveWon = 4,   // waits 5 s on the win
        NextPart = 5,     // one frame: the repeat clip, or the last pause
        Farewell = 6,     // waits 3 s
        Payout = 255,     // one frame: the total is paid
    };

    explicit FeatureAwardState(GameContext& game) : m_game(game) {}

    /// On entry from a play (step 0) the scene objects are looked up; a feature coming back
    /// enters at step 3 and finds them kept.
    void enter();
    PlayState step();
    /// A feature restored at start-up: the parts whose win was decided are paid, the first
    /// part that was not is played again from its entry clip (or, all decided, the award pays).
    void resume(const StoredPlay& play);

    Step awardStep() const { return m_step; }

private:
    struct Scene {
        CNode2D* display = nullptr;
        CNode2D* title = nullptr;
        CNode2D* lootShootCoin = nullptr;
        std::array<CNode2D*, kFigures> figures{};
        CAudio* trailWin = nullptr;
        CAudio* youHaveWon = nullptr;
        CAudio* repeat = nullptr;
        CAudio* music = nullptr;   // the kind's music, once the kind is chosen
    };

    void lookUp();
    Step choose();
    void chooseFeature();
    Step fanfare();
    PlayState waitForClip();
    Step partOver();
    void showPartWin(int pence);
    Step youHaveWon();
    Step nextPart();
    PlayState payOut();
    void restartMusic();

    GameContext& m_game;
    Scene m_scene;
    Step m_step = Step::Choose;
    DeadlineTimer m_timer;   // the fanfare, "you have won" and the last pause
};
