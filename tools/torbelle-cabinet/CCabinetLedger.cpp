// Appending the ledger's lines durably.
#include "CCabinetLedger.h"

#include "tools/common/ToolJson.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

// Appends each money event to a file as one line of JSON and syncs it to disk. The descriptor is
// the only state: it is -1 until open succeeds, and record then returns without writing, so
// callers may record without checking for a ledger.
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
    Json fields = { { "event", entry.event }, { "amount", entry.amount } };
    // Play 0 is a real id and is written; only negative ids are left out.
    if (entry.playId >= 0)
        fields["pId"] = entry.playId;
    if (entry.reason)
        fields["reason"] = entry.reason;
    fields["credit"] = entry.credit;
    fields["bank"] = entry.bank;
    // The newline is added before writing, so that one write carries the complete line. A write
    // that stores only part of it counts as failed and is reported, not retried.
    const std::string line = jsonLine(fields) + "\n";
    // One write per line with O_APPEND keeps lines whole; the sync makes the audit survive a crash.
    if (::write(m_fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        ::fdatasync(m_fd);
    else
        std::fprintf(stderr, "torbelle-cabinet: ledger write failed: %s\n", std::strerror(errno));
}
