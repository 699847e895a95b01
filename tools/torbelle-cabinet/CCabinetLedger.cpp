// Appending the ledger's lines durably.
#include "CCabinetLedger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

// Formats each money event as one JSON line and appends it to a file that stays open as long as
// the object lives. open must succeed before record can write; until then record returns without
// output. The descriptor in m_fd is the only state the methods share.
CCabinetLedger::~CCabinetLedger()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CCabinetLedger::open(const std::string& path, std::string& error)
{
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        error = "cannot open ledger " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void CCabinetLedger::record(const LedgerLine& entry)
{
    if (m_fd < 0)
        return;
    char play[32] = "";
    // An id below 0 leaves play empty, so its place in the line adds nothing; id 7 puts a pId
    // field of 7 after the amount.
    if (entry.playId >= 0)
        std::snprintf(play, sizeof play, ", \"pId\": %d", entry.playId);
    std::string reason;
    if (entry.reason)
        reason = std::string(", \"reason\": \"") + entry.reason + "\"";   // the wallet's own texts, no quotes
    char line[512];
    // snprintf returns the length it needed, so 512 or more means the text was cut; the test below
    // then writes nothing rather than half a line.
    const int n = std::snprintf(line, sizeof line,
                                "{\"event\": \"%s\", \"amount\": %lld%s%s, \"credit\": %lld, \"bank\": %lld}\n",
                                entry.event, static_cast<long long>(entry.amount), play, reason.c_str(),
                                static_cast<long long>(entry.credit), static_cast<long long>(entry.bank));
    // One write per line with O_APPEND keeps lines whole; the sync makes the audit survive a crash.
    if (n > 0 && n < static_cast<int>(sizeof line) && ::write(m_fd, line, static_cast<std::size_t>(n)) == n)
        ::fdatasync(m_fd);
    else
        std::fprintf(stderr, "torbelle-cabinet: ledger write failed: %s\n", std::strerror(errno));
}
