// Wording of the money events, and the bounded log of events.
#include "CCabinetEventLog.h"

#include "CCabinetLedger.h"
#include "engine/Money.h"

#include <array>
#include <cstring>
#include <ctime>

namespace {

// What is written before and after the amount for each ledger event.
struct MoneyWording {
    const char* event;
    const char* before;
    const char* after;
};

// An event missing from this table is still logged, as its bare name and amount.
constexpr std::array<MoneyWording, 9> kWordings{{
    { "coin",         "coin ",      " in" },
    { "free",         "free play ", " credit" },
    { "stake",        "stake ",     " taken" },
    { "win",          "win ",       " to bank" },
    { "transfer",     "transfer ",  " from bank to credit" },
    { "collect",      "collect ",   "" },
    { "refund",       "refund ",    "" },
    { "stakeRefused", "stake ",     " refused" },
    { "winRefused",   "win ",       " refused" },
}};

// Compares the text, since equal event names need not share one address. Returns null for an
// unknown event.
const MoneyWording* wordingOf(const char* event)
{
    for (const MoneyWording& w : kWordings)
        if (std::strcmp(w.event, event) == 0)
            return &w;
    return nullptr;
}

// The text is 8 characters, such as "14:03:07", and stays empty when the local time cannot be
// found.
std::string timeOfDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "";
    if (::localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace

std::string describeMoneyEvent(const LedgerLine& line)
{
    // Play 0 gets a prefix too; only negative ids are left out.
    std::string text = line.playId >= 0 ? "play " + std::to_string(line.playId) + ": " : std::string();
    const std::string amount = "\u00a3" + formatMoney(static_cast<long>(line.amount));
    const MoneyWording* wording = wordingOf(line.event);
    // The missing wording must be ruled out first, because the last branch dereferences it. The
    // match on "win" is exact, so a refused win of 0 still shows its amount.
    if (!wording)
        text += std::string(line.event) + " " + amount;
    else if (std::strcmp(line.event, "win") == 0 && line.amount == 0)
        text += "no win";
    else
        text += wording->before + amount + wording->after;
    if (line.reason)
        text += std::string(": ") + line.reason;
    return text;
}

void CCabinetEventLog::addMoney(const LedgerLine& line)
{
    add(describeMoneyEvent(line));
}

void CCabinetEventLog::add(const std::string& text)
{
    // Appends first and trims after, so the 501st event pushes out the oldest one.
    m_lines.push_back(timeOfDay() + " " + text);
    while (m_lines.size() > kKept)
        m_lines.pop_front();
}
