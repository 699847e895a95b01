// The trail bonus, for now its shortest form: a boost of the trail, to 8 only with permission.
#pragma once

#include "engine/DeadlineTimer.h"

class GameContext;
enum class PlayState : int;

class TrailBonusState {
public:
    explicit TrailBonusState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();

private:
    GameContext& m_game;
    DeadlineTimer m_reveal;
};
