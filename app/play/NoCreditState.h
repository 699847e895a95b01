// Too little money to play: the lamps go out and the half ends after 2 s, unless money comes.
#pragma once

#include "engine/DeadlineTimer.h"

class GameContext;
enum class PlayState : int;

class NoCreditState {
public:
    /// leaving is the half's leave flag, set here once the money stayed below a stake for 2 s.
    NoCreditState(GameContext& game, bool& leaving) : m_game(game), m_leaving(leaving) {}

    void enter();
    PlayState step();

private:
    GameContext& m_game;
    bool& m_leaving;
    DeadlineTimer m_delay;
    bool m_started = false;
};
