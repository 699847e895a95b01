// The trail bonus when the trail stops on 4: one of five options picked by chance, revealed by
// Start, setting a new trail position; 8 or more leads to the feature award.
#pragma once

#include "app/features/TrailBonusPick.h"
#include "engine/DeadlineTimer.h"

#include <array>

class CAudio;
class CNode2D;
class GameContext;
class PlayInput;
enum class PlayState : int;

class TrailBonusState {
public:
    /// The steps, numbered as the flow has always numbered them: -3 idle, -2 the names cycle,
    /// -1 the reveal, 0 to 4 the option chosen, 255 the end.
    enum class Step : int {
        SetUp = -3,          // one frame: the pick
        Cycling = -2,        // the option names cycle until Start (by itself after 15 s)
        Reveal = -1,         // 1 s on the chosen name
        Boost = 0,           // one frame
        Selector = 1,        // the count cycles until Start (by itself after 30 s)
        AddAgain = 2,        // one frame
        NumbersInView = 3,   // one frame
        SkillShot = 4,       // the count bounces until Start (by itself after 30 s)
        Done = 255,          // one frame: to the feature award or the end of the play
    };

    TrailBonusState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}

    void enter();
    PlayState step();

    Step bonusStep() const { return m_step; }
    /// The count the Selector or Skill Shot shows now.
    int countShown() const { return m_step == Step::SkillShot ? m_skillCount : m_selectorCount; }

private:
    struct Scene {
        CNode2D* startButton = nullptr;
        std::array<CNode2D*, 8> trailNumbers{};
        CAudio* pickNoise = nullptr;
        CAudio* selectNoise = nullptr;
    };

    Step setUp();
    Step cycleNames();
    void tickName();
    Step reveal();
    Step setTrail(int position);
    Step selector();
    void tickSelector();
    Step skillShot();
    void tickSkillShot();
    PlayState done();
    /// Start reads pressed (or was pressed for the player), after being seen released once.
    bool startTaken(bool clickCounts);
    void showCount(int count);
    /// Cancel held with the skill flag (and the top allowing it) keeps the next tick away for
    /// heldSeconds, with lamp 1 lit; otherwise it comes after freeSeconds. True when steered.
    bool steer(float heldSeconds, float freeSeconds, bool topAllows);
    /// Cancel let go: a long tick ends at once.
    void stopSteering(float freeSeconds);
    void select();

    GameContext& m_game;
    PlayInput& m_input;
    Scene m_scene;
    Step m_step = Step::SetUp;
    TrailBonusPick m_pick;
    bool m_startLatch = false;
    int m_shown = -1;            // the option name shown last
    int m_selectorCount = 0;     // kept between bonuses, back to 0 when one stops
    int m_skillCount = 4;        // kept between bonuses, back to 4 when one stops
    int m_skillDirection = 1;
    DeadlineTimer m_decision;    // 15 s for the names, 30 s for the Selector and Skill Shot
    DeadlineTimer m_tick;
};
