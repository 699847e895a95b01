// The two halves of the main cycle. Each runs one frame step at a time, so the loop (and a test
// on the manual clock) drives it: begin frame, stepFrame, end frame, clear edges.
#pragma once

#include <memory>

class AttractRun;
class GameContext;
class PlayMachine;
struct StoredPlay;

/// While the player has no playable money: reels flicker, messages cycle, lamps chase.
class AttractHalf {
public:
    explicit AttractHalf(GameContext& game);
    ~AttractHalf();

    /// Entry work; false when the half returns at once (the hand-over rule holds already).
    bool begin();
    /// One frame; false once the half is over (money to play, or the quit flag).
    bool stepFrame();
    /// Puts every picture and lamp it touched back as the in-credit half expects.
    void end();

private:
    GameContext& m_game;
    std::unique_ptr<AttractRun> m_run;   // made by begin, dropped by end
};

/// While the player has money in the machine: the play state machine, one step a frame.
class InCreditHalf {
public:
    explicit InCreditHalf(GameContext& game);
    ~InCreditHalf();

    bool begin();
    /// begin() for a play a power cut interrupted: the play goes on where it was kept.
    void beginResumed(const StoredPlay& play);
    bool stepFrame();
    void end();

    /// The play state machine (tests and benchmarks read its state).
    PlayMachine& machine() { return *m_machine; }

private:
    std::unique_ptr<PlayMachine> m_machine;
};
