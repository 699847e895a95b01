// The main cycle: the scene built once, then the attract and in-credit halves in turn, one frame
// at a time, until the quit flag ends it.
#pragma once

#include "app/cycle/MainCycleHalves.h"
#include "engine/DeadlineTimer.h"

class GameContext;

/// The turn of the two halves, frame by frame. Each half runs from its begin() through its
/// stepFrame() calls to its end(); end() follows every begin(), also one that returned false.
class MainCycle {
public:
    enum class Half {
        Attract,    // waiting for playable money
        InCredit,   // playing while money is in the machine
        Over,       // the quit flag ended the cycle: transients gone, lamps off
    };

    explicit MainCycle(GameContext& game);

    /// One frame of the current half: a half that is not running yet begins (and steps, when it
    /// did not return at once); a half that is over ends, adds its whole seconds to its duration
    /// meter and hands over. After each in-credit half the stored state is saved, and the cycle
    /// ends when the quit flag is set. False once the cycle is over.
    bool stepFrame();
    /// The whole frame as the game runs it: begin frame, stepFrame, end frame, clear edges.
    bool runFrame();

    Half half() const { return m_half; }
    bool isOver() const { return m_half == Half::Over; }
    /// Whether the current half's begin() has run.
    bool isHalfRunning() const { return m_running; }
    GameContext& game() { return m_game; }
    /// The in-credit half, whose play state machine the run's screenshots watch.
    InCreditHalf& inCredit() { return m_inCredit; }

private:
    bool beginHalf();
    bool stepHalf();
    void endHalf();
    void finishCycle();

    GameContext& m_game;
    AttractHalf m_attract;
    InCreditHalf m_inCredit;
    Half m_half = Half::Attract;
    bool m_running = false;
    bool m_resuming = false;   // the first half takes up a play a power cut interrupted
    DeadlineTimer m_stopwatch;
};

/// The main cycle as the game main runs it: the scene, then frames until the quit flag. False
/// when the scene could not be built (the quit flag is then set).
bool mainCycle(GameContext& game);

/// Once a frame, before the half's step: a shell that came back after the link was lost is
/// greeted again and told the lamps, and the play under way takes up its record (the id it was
/// staked under, or its stake taken up or dropped as the shell says).
void followShellLink(GameContext& game);

/// Saves the saved variables, the game settings and the journal, in that order.
void saveGameState();
