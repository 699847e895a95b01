// The lab's shell and its books.
#include "LabShell.h"

#include "shell/ShellFraming.h"
#include "shell/ShellLink.h"
#include "shell/ShellRequest.h"

namespace {

// Only the first few breaches are kept word for word; the count says how many there were.
constexpr std::size_t kKeptFaults = 20;

// Reads a whole number out of a request's fields; a missing field and one that does not parse both
// give the fallback, so a caller cannot tell them apart.
std::int32_t fieldNumber(std::string_view fields, std::string_view name, std::int32_t otherwise)
{
    const auto value = shellRequestField(fields, name);
    std::int32_t number = 0;
    return value && parseInt32(*value, number) ? number : otherwise;
}

// The answer's "reason=" text, when the wallet refused.
std::string_view reasonIn(const std::string& answer)
{
    // The text runs to the end of the answer and is a view into it, so the answer must outlive it.
    // An empty reason counts as no refusal.
    const std::size_t at = answer.find("&reason=");
    return at == std::string::npos ? std::string_view{} : std::string_view(answer).substr(at + 8);
}

} // namespace

LabShell::LabShell(int returnPercentage, const std::string& stakesAndPrizes)
    : m_session(m_config, m_wallet)
{
    m_config.rtp = returnPercentage;
    if (!stakesAndPrizes.empty())
        m_config.sap = stakesAndPrizes;
}

void LabShell::answer(std::string_view body, std::vector<std::string>& answers)
{
    const std::optional<ShellRequest> request = parseShellRequest(body);
    // Read before the session handles the request, because a new stake changes which play is open.
    const std::int32_t openBefore = m_wallet.openPlayId();
    // Answers are appended to what the caller already holds; this marks the first one that belongs
    // to this request.
    const std::size_t first = answers.size();
    for (std::string& message : m_session.handle(std::string(body)))
        answers.push_back(std::move(message));
    // An unreadable body still gets the session's answers, but the books stay untouched.
    if (!request)
        return;
    if (request->command == "newp") {
        if (openBefore >= 0)
            fault("play " + std::to_string(openBefore) + " was left open by a new stake");
        noteStake(fieldNumber(request->fields, "spend", 0), answers, first);
    } else if (request->command == "endp") {
        noteEnd(request->fields, answers, first);
    }
    checkBalance();
}

void LabShell::noteStake(std::int32_t spend, const std::vector<std::string>& answers, std::size_t first)
{
    // Only this request's first answer is looked at; a refused stake adds a fault and leaves the
    // totals alone.
    if (answers.size() > first && !reasonIn(answers[first]).empty()) {
        fault("a stake of " + std::to_string(spend) + " was refused: " + std::string(reasonIn(answers[first])));
        return;
    }
    m_books.staked += spend;
    ++m_books.plays;
}

void LabShell::noteEnd(std::string_view fields, const std::vector<std::string>& answers, std::size_t first)
{
    const std::int32_t win = fieldNumber(fields, "win", -1);
    const std::int32_t playId = fieldNumber(fields, "pId", -1);
    if (answers.size() > first && !reasonIn(answers[first]).empty()) {
        fault("the win " + std::to_string(win) + " of play " + std::to_string(playId) +
              " was refused: " + std::string(reasonIn(answers[first])));
        return;
    }
    m_books.paid += win;
    ++m_books.ended;
}

bool LabShell::insertCoins(ShellLink& link, std::int32_t pence)
{
    // A refused coin returns before the books count it, or the balance check would expect money
    // the wallet never took.
    if (!m_wallet.insertCoin(pence))
        return false;
    m_books.inserted += pence;
    link.post(m_session.walletReport());
    return true;
}

// Nothing is ever collected or transferred out: what the player holds is what went in, less the
// stakes, plus the wins.
void LabShell::checkBalance()
{
    const WalletFigures f = m_wallet.figures();
    // With 1000 inserted, 50 staked and 20 paid, credit and bank must come to 970. The books are
    // never corrected, so a lasting mismatch is reported again at each later readable request
    // until the fault list is full.
    const std::int64_t expected = m_books.inserted - m_books.staked + m_books.paid;
    if (std::int64_t{ f.credit } + f.bank != expected)
        fault("the wallet holds " + std::to_string(std::int64_t{ f.credit } + f.bank) + " where the books say " +
              std::to_string(expected));
}

void LabShell::fault(std::string text)
{
    if (m_books.faults.size() < kKeptFaults)
        m_books.faults.push_back(std::move(text));
}
