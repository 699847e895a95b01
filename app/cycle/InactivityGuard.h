// The five-minute inactivity guard both halves of the main cycle share.
#pragma once

#include <cstdint>

class InactivityGuard {
public:
    static constexpr std::uint32_t kTimeoutMs = 300000;

    /// Starts renewed.
    InactivityGuard() { renew(); }

    /// The deadline becomes now + five minutes on the 32-bit tick count.
    void renew();
    /// Renews on a press: an input line gone down since the last call (bit n for line n, closed
    /// or latched) or a click. A line held down renews once, so a stuck button cannot keep an
    /// unattended machine running.
    void notePresses(std::uint32_t closedLines, bool clicked);
    /// Sets the quit flag once the tick count is past the deadline; true when it did. The
    /// comparison is of the signed difference, so it holds across the tick count's wrap.
    bool check();
    /// Whether the guard has set the quit flag in this run (it stays so through later renewals).
    bool hasEndedRun() const { return m_endedRun; }

private:
    std::uint32_t m_deadlineMs = 0;
    std::uint32_t m_previousClosedLines = 0;
    bool m_endedRun = false;
};
