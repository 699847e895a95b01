// The inactivity guard on the clock's tick count: the time the machine has waited for a player.
#include "app/cycle/InactivityGuard.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"

void InactivityGuard::renew()
{
    m_deadlineMs = CClock::tickCountMs() + kTimeoutMs;
}

void InactivityGuard::notePresses(std::uint32_t closedLines, bool clicked)
{
    const bool lineWentDown = (closedLines & ~m_previousClosedLines) != 0;
    m_previousClosedLines = closedLines;
    if (lineWentDown || clicked)
        renew();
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
