// Nudges in the player's hands: a nudge button turns its reel one stop, Cancel takes the win.
#pragma once

#include "engine/DeadlineTimer.h"

#include <array>

class CAudio;
class CNode2D;
class GameContext;
class PlayInput;
enum class PlayState : int;

class NudgingState {
public:
    /// Without a press for this long the win is taken, as by Cancel (the player may have left).
    static constexpr float kIdleSeconds = 15.0f;

    NudgingState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}

    void enter();
    PlayState step();

private:
    void offerNudgeButtons();
    bool isNudgeAvailable(int reel);
    bool wantsTakeWin();
    PlayState takeWin();
    PlayState nudge(int reel);

    GameContext& m_game;
    PlayInput& m_input;
    std::array<CNode2D*, 3> m_nudgeButtons{};
    CNode2D* m_cancelButton = nullptr;
    CAudio* m_nudgeTune = nullptr;
    DeadlineTimer m_idle;
};
