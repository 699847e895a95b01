// The feature award, for now its shortest form: the planned feature prize is paid at once.
#pragma once

#include "engine/DeadlineTimer.h"

class GameContext;
enum class PlayState : int;

class FeatureAwardState {
public:
    explicit FeatureAwardState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();

private:
    void chooseFeature();
    void payFeature();

    GameContext& m_game;
    DeadlineTimer m_fanfare;
};
