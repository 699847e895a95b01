// DeadlineTimer on the process-wide clock.
#include "engine/DeadlineTimer.h"

#include "engine/CClock.h"

#include <cstdint>

namespace {

constexpr float kForeverSeconds = 999999.875f;
constexpr std::int64_t kNoDeadline = INT64_MAX;

// Per thread, so the reel and audio threads' timers never mix with the game thread's.
thread_local std::int64_t t_nextDeadlineMicros = kNoDeadline;

std::int64_t toMicros(float seconds)
{
    return static_cast<std::int64_t>(static_cast<double>(seconds) * 1e6);
}

} // namespace

DeadlineTimer::DeadlineTimer()
    : m_deadlineMicros(CClock::nowMicros())
    , m_startMicros(m_deadlineMicros)
{
}

void DeadlineTimer::start(float seconds, int repeats, bool run)
{
    if (seconds < 0.0f)
        seconds = kForeverSeconds;
    m_periodSeconds = seconds;
    m_repeats = repeats;
    m_startMicros = CClock::nowMicros();
    m_deadlineMicros = m_startMicros + toMicros(seconds);
    m_paused = !run;
}

void DeadlineTimer::restart()
{
    start(m_periodSeconds, m_repeats, true);
}

bool DeadlineTimer::expired()
{
    if (m_paused)
        return false;
    const std::int64_t now = CClock::nowMicros();
    if (now <= m_deadlineMicros) {
        if (m_deadlineMicros < t_nextDeadlineMicros)
            t_nextDeadlineMicros = m_deadlineMicros;
        return false;
    }
    if (m_repeats > 0) {
        m_deadlineMicros = now + toMicros(m_periodSeconds);
        --m_repeats;
    }
    return true;
}

float DeadlineTimer::elapsed() const
{
    return static_cast<float>(static_cast<double>(CClock::nowMicros() - m_startMicros) / 1e6);
}

float DeadlineTimer::remaining() const
{
    return static_cast<float>(static_cast<double>(m_deadlineMicros - CClock::nowMicros()) / 1e6);
}

void DeadlineTimer::expireNow()
{
    start(0.0f, 0, true);
    // "now is past the deadline" must hold at the very next check, even on a manual clock.
    m_deadlineMicros -= 1;
}

std::int64_t takeNextDeadlineMicros()
{
    const std::int64_t next = t_nextDeadlineMicros;
    t_nextDeadlineMicros = kNoDeadline;
    return next;
}
