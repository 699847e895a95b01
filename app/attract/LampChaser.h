// Light chases over a row of lamp pictures, and the groups that play chases one after another.
#pragma once

#include "engine/DeadlineTimer.h"

#include <array>
#include <span>

class CNode2D;

/// What a chase shows on its lamps at each step.
enum class ChaserMode : int {
    AllButOne = 0,   // every lamp lit but the one at the position
    OneLit = 1,      // only the lamp at the position lit
    Flashing = 2,    // all lit and all dark by turns
    AllLit = 3,
    AllDark = 4,
};

/// One chase: its mode, how long it runs, which way it moves and how fast.
struct ChaserPattern {
    ChaserMode mode = ChaserMode::AllDark;
    int count = 0;               // passes over the lamps when moving; steps less one when not
    int direction = 0;           // +1 up the lamp sequence, -1 down it, 0 in place
    float periodSeconds = 0.0f;  // between steps
};

/// A chase over up to eight lamps. The lamp sequence is the given nodes in reverse order (the
/// last node given is lamp 0); a null node is a lamp that is skipped but still counted.
class LampChaser {
public:
    static constexpr int kMaxLamps = 8;

    /// A chase over no lamps.
    LampChaser() = default;
    /// The first step comes at the first call of step().
    LampChaser(const ChaserPattern& pattern, std::span<CNode2D* const> nodes);

    /// Applies the pattern and moves on when the step is due; true while the run goes on, false
    /// on the step that ends it (the chase is then ready to run again, its next step due at once).
    bool step();

private:
    void applyPattern();
    /// Moves the position on; true when this step ends the run.
    bool advance();
    int startPosition() const { return m_pattern.direction < 0 ? m_lampCount - 1 : 0; }

    ChaserPattern m_pattern;
    std::array<CNode2D*, kMaxLamps> m_lamps{};
    int m_lampCount = 0;
    int m_position = 0;
    int m_remaining = 0;
    bool m_phase = true;          // flips after every step, kept from one run to the next
    DeadlineTimer m_stepTimer;
};

/// Chases played in turn over one row of lamps: when one run ends, the next chase (after the last,
/// the first again) takes its first step at the next frame.
class ChaserGroup {
public:
    static constexpr int kMaxChasers = 6;

    /// A group with no chases; step() does nothing.
    ChaserGroup() = default;
    ChaserGroup(std::span<const ChaserPattern> patterns, std::span<CNode2D* const> lamps);

    /// One frame of the playing chase.
    void step();

    /// The index of the playing chase.
    int current() const { return m_current; }
    int size() const { return m_count; }

private:
    std::array<LampChaser, kMaxChasers> m_chasers;
    int m_count = 0;
    int m_current = 0;
};
