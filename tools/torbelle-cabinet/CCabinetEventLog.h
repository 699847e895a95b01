// The live view's log: the money events in words and the game link's comings and goings, each
// with the time it happened.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

struct LedgerLine;

/// One money event as a player reads it: "play 12: stake £1.00 taken", "collect £6.00".
std::string describeMoneyEvent(const LedgerLine& line);

class CCabinetEventLog {
public:
    /// The newest events kept; more than the tallest terminal shows.
    static constexpr std::size_t kKept = 500;

    void addMoney(const LedgerLine& line);
    /// Adds text after the local time of day ("14:03:07 game connected").
    void add(const std::string& text);
    const std::deque<std::string>& lines() const { return m_lines; }

private:
    std::deque<std::string> m_lines;
};
