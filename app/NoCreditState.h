// Too little money to play: the lamps go out and the half ends after 2 s, unless money comes.
#pragma once

#include "engine/DeadlineTimer.h"

class GameContext;
enum class PlayState : int;

class NoCreditState {
public:
    explicit NoCreditState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();
    /// The half is over: the player's money stayed below a stake.
    bool isLeaving() const { return m_leaving; }

private:
    GameContext& m_game;
    DeadlineTimer m_delay;
    bool m_started = false;
    bool m_leaving = false;
};
