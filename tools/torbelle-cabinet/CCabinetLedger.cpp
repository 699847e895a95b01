// Appending the ledger's lines durably.
#include "CCabinetLedger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

void CCabinetLedger::record(const char* event, std::int64_t amount, std::int32_t playId, std::int64_t credit,
                            std::int64_t bank)
{
    if (m_fd < 0)
        return;
    char line[256];
    char play[32] = "";
    if (playId >= 0)
        std::snprintf(play, sizeof play, ", \"pId\": %d", playId);
    const int n = std::snprintf(line, sizeof line,
                                "{\"event\": \"%s\", \"amount\": %lld%s, \"credit\": %lld, \"bank\": %lld}\n", event,
                                static_cast<long long>(amount), play, static_cast<long long>(credit),
                                static_cast<long long>(bank));
    // One write per line with O_APPEND keeps lines whole; the sync makes the audit survive a crash.
    if (::write(m_fd, line, static_cast<std::size_t>(n)) == n)
        ::fdatasync(m_fd);
    else
        std::fprintf(stderr, "torbelle-cabinet: ledger write failed: %s\n", std::strerror(errno));
}
