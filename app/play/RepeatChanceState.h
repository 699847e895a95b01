// After a jackpot: "repeat?" blinks, Start (or 15 s) answers, and a yes plays the jackpot again.
#pragma once

#include "engine/DeadlineTimer.h"

class CAudio;
class CNode2D;
class GameContext;
class PlayInput;
enum class PlayState : int;

class RepeatChanceState {
public:
    static constexpr float kDecisionSeconds = 15.0f;
    static constexpr float kResultSeconds = 2.0f;

    RepeatChanceState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}

    void enter();
    PlayState step();
    /// A repeat restored at start-up whose stake the shell took: the jackpot is played.
    void resumeStaked();

private:
    enum class Phase { Deciding, ShowingResult, TakingStake };

    Phase answer();
    PlayState afterResult();
    PlayState playRepeat();

    GameContext& m_game;
    PlayInput& m_input;
    Phase m_phase = Phase::Deciding;
    int m_chance = 0;
    bool m_won = false;
    bool m_staked = false;   // the repeat's stake went out
    DeadlineTimer m_decision;
    DeadlineTimer m_result;
    CAudio* m_gambleLoop = nullptr;
    CAudio* m_winSound = nullptr;
    CAudio* m_loseSound = nullptr;
    CNode2D* m_yes = nullptr;
};
