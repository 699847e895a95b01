// The short pause after Start: the shell takes the stake, then the play is decided and spun.
#pragma once

#include "engine/DeadlineTimer.h"

class CAudio;
class GameContext;
enum class PlayState : int;

class StartingState {
public:
    explicit StartingState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();

private:
    void spin();

    GameContext& m_game;
    DeadlineTimer m_delay;
    CAudio* m_spinSound = nullptr;
};
