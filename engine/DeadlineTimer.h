// The game's one timer: a deadline on the process-wide clock, with repeats and a paused flag.
#pragma once

#include <cstdint>

class DeadlineTimer {
public:
    /// A new timer has its deadline and start stamp at the current time, period 0, no repeats, not paused.
    DeadlineTimer();

    /// Arms the deadline at now + seconds (a negative period becomes 999999.875 s); paused = !run.
    void start(float seconds, int repeats = 0, bool run = true);
    /// start() again with the last period and repeats.
    void restart();
    /// False while paused or before the deadline; otherwise true, re-arming while repeats remain.
    bool expired();
    /// Seconds since the last start (or since creation).
    float elapsed() const;
    /// Seconds from now to the deadline; negative once it has passed.
    float remaining() const;
    /// start(0, 0, run) with the paused flag cleared, so the next expired() reports true.
    void expireNow();

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    float getPeriod() const { return m_periodSeconds; }
    /// Clock microseconds of the deadline: expired() holds once the clock is past it.
    std::int64_t getDeadlineMicros() const { return m_deadlineMicros; }

private:
    std::int64_t m_deadlineMicros = 0;
    std::int64_t m_startMicros = 0;
    int m_repeats = 0;
    float m_periodSeconds = 0.0f;
    bool m_paused = false;
};

/// The earliest deadline that a running timer of this thread found still ahead of the clock in
/// expired() since the last call (INT64_MAX for none), and a fresh start. A driver of the manual
/// clock reads it after a frame in which nothing changed: until that deadline passes, the same
/// checks give the same answers, so the frames up to it can be jumped.
std::int64_t takeNextDeadlineMicros();
