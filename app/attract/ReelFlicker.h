// The reels' flicker in attract: dimmed reels that now and then flash lit a few times.
#pragma once

#include "engine/DeadlineTimer.h"

/// Every 2.000 to 3.999 s the dimmed reels toggle lit and dim 5 to 8 times, 0.5 s apart, and are
/// dimmed again at once after the last toggle.
class ReelFlicker {
public:
    /// What the flicker drives: the reels' lighting.
    using SetLit = void (*)(bool lit);

    explicit ReelFlicker(SetLit setLit);

    /// Dims the reels; the first flicker starts 2 s from now.
    void start();
    /// One frame.
    void step();

private:
    void toggle();

    SetLit m_setLit;
    DeadlineTimer m_timer;
    bool m_running = false;   // a flicker is under way
    int m_toggles = 0;        // toggles still to come in it, less one
    bool m_lit = false;       // the phase of the last toggle; kept from one flicker to the next
};
