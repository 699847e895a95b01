// The jingle before a bonus nudge: one more nudge once it has played.
#pragma once

#include "engine/DeadlineTimer.h"

class GameContext;
enum class PlayState : int;

class BonusNudgesState {
public:
    explicit BonusNudgesState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();

private:
    GameContext& m_game;
    DeadlineTimer m_jingle;
    bool m_jingleOver = false;
};
