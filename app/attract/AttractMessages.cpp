// The message line of live attract.
#include "app/attract/AttractMessages.h"

#include <cstdio>

AttractMessageLine::AttractMessageLine()
{
    restart();
}

void AttractMessageLine::restart()
{
    m_position = 0;
    m_asked.reset();
    m_text[0] = '\0';
    // An expired timer lets the next stepCycle show entry 0 without waiting.
    m_cycleTimer.expireNow();
}

bool AttractMessageLine::step(int credit, int playPrice)
{
    // With a price of 100 and a credit of 30 the line reads "INSERT 70p FOR CREDIT". The cycle
    // keeps its position meanwhile.
    if (credit != 0)
        return askForRest(playPrice - credit);
    return stepCycle();
}

bool AttractMessageLine::stepCycle()
{
    if (!m_cycleTimer.expired())
        return false;
    const AttractMessage& entry = kAttractMessages[static_cast<std::size_t>(m_position)];
    std::snprintf(m_text.data(), m_text.size(), "%s", entry.text ? entry.text : "");
    m_cycleTimer.start(entry.seconds);
    m_position = (m_position + 1) % static_cast<int>(kAttractMessages.size());
    // The cycle's text has replaced the request, so even the same amount must be written again
    // when credit returns.
    m_asked.reset();
    return true;
}

bool AttractMessageLine::askForRest(int pence)
{
    // An empty m_asked equals no amount, so the first request is always written.
    if (m_asked == pence)
        return false;
    std::snprintf(m_text.data(), m_text.size(), "INSERT %dp FOR CREDIT", pence);
    m_asked = pence;
    return true;
}
