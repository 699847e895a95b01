// The inactivity guard on the clock's millisecond tick count.
#include "app/InactivityGuard.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"

void InactivityGuard::renew()
{
    m_deadlineMs = CClock::tickCountMs() + kPeriodMs;
}

bool InactivityGuard::check()
{
    // The difference taken as signed keeps the test right across the tick count's wrap.
    if (static_cast<std::int32_t>(CClock::tickCountMs() - m_deadlineMs) <= 0)
        return false;
    CEngine::get().setQuit();
    return true;
}
