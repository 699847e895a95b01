// The inactivity guard on the clock's tick count.
#include "app/cycle/InactivityGuard.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"

void InactivityGuard::renew()
{
    m_deadlineMs = CClock::tickCountMs() + kTimeoutMs;
}

bool InactivityGuard::check()
{
    const auto pastDeadline = static_cast<std::int32_t>(CClock::tickCountMs() - m_deadlineMs);
    if (pastDeadline <= 0)
        return false;
    CEngine::get().setQuit(true);
    m_endedRun = true;
    return true;
}
