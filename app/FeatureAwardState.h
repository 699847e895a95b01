// The feature award, for now its shortest form: the feature is played in one part for its
// planned prize and what it won is paid (the Torbelle bonus pays its planned prize at once).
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
    bool m_inFeature = false;     // a feature state plays the part
    bool m_partPlayed = false;    // back from it: pay what it won
};
