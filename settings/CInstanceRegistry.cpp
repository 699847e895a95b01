// Instance check, registration and removal over the key/value store.
#include "settings/CInstanceRegistry.h"

#include "log/ErrorLog.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets one copy of the program run per instance key, using a window handle and a process id
// recorded in the key/value store. checkInstance() comes first: it either finds a holder, or
// clears stale records and remembers the key. registerInstance() then records this process, and
// unregisterInstance() removes the record; both fall back on the remembered key. A process is
// ended just when its executable matches this one.
constexpr const char* kComponent = "CInstanceRegistry";

std::string valuePath(const std::string& key, const char* name)
{
    // Key "A\B" and name "hWnd" give the root followed by "\A\B\hWnd". Checking, registering and
    // removing all build their paths here, so they meet at the same values.
    return std::string(kInstanceRoot) + "\\" + key + "\\" + name;
}

// A whole decimal number; nothing for empty text, trailing junk or overflow.
std::optional<long> parseDecimal(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // "12x" stops at the x and gives nothing. "-5" is accepted, so callers that need a positive
    // number test the sign themselves.
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<std::string> executableOf(const std::string& procLink)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(procLink.c_str(), buffer, sizeof buffer);
    // readlink() adds no closing zero and cuts long paths silently. A completely filled buffer may
    // therefore be a cut path and counts as failure.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer))
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool sameFile(const std::string& a, const std::string& b)
{
    // Device and inode together identify a file whatever its path. stat() follows links, so a
    // /proc exe link is compared by the executable it leads to.
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

CInstanceRegistry& CInstanceRegistry::get()
{
    static CInstanceRegistry registry;
    return registry;
}

CInstanceRegistry::CInstanceRegistry(std::string storePath)
    : m_storePath(std::move(storePath))
{
}

CKeyValueStore CInstanceRegistry::store() const
{
    return CKeyValueStore(m_storePath.empty() ? CKeyValueStore::defaultPath() : m_storePath);
}

bool CInstanceRegistry::windowExists(WindowHandle window) const
{
    // True implies that m_windows is set, which checkInstance() relies on when it moves and
    // focuses the window.
    return m_windows && window != 0 && m_windows->windowExists(window);
}

bool CInstanceRegistry::checkInstance(const std::string& key)
{
    CKeyValueStore values = store();
    const std::string windowPath = valuePath(key, "hWnd");
    if (const std::optional<std::string> recorded = values.readValue(windowPath)) {
        // Unreadable text becomes 0, which windowExists() treats as no window.
        const WindowHandle window = parseDecimal(*recorded).value_or(0);
        if (windowExists(window)) {
            m_windows->moveWindowToOrigin(window);
            m_windows->focusWindow(window);
            // This copy has to give way, so it forgets any earlier key; a later registerInstance()
            // without a key then does nothing.
            m_rememberedKey.reset();
            return true;
        }
        // Must be asked before the cleanup below, which would otherwise end a live copy whose
        // windows are not visible from here.
        if (isUnseenLiveInstance(values, valuePath(key, "ProcessId"))) {
            m_rememberedKey.reset();
            return true;
        }
        // The recording instance's window is gone: it crashed or hangs without a window.
        values.deleteValue(windowPath);
        endStaleProcess(values, valuePath(key, "ProcessId"));
    }
    m_rememberedKey = key;
    return false;
}

bool CInstanceRegistry::isUnseenLiveInstance(CKeyValueStore& values, const std::string& pidPath) const
{
    // Without a window system there is nothing to judge visibility by, so the answer is false and
    // checkInstance() goes on to the cleanup.
    if (!m_windows)
        return false;
    const std::optional<std::string> recorded = values.readValue(pidPath);
    const std::optional<long> pid = recorded ? parseDecimal(*recorded) : std::nullopt;
    // The range is tested while the number is still a long, so the cast to pid_t cannot turn it
    // into another process's id.
    if (!pid || *pid <= 0 || *pid > INT_MAX)
        return false;
    const auto process = static_cast<pid_t>(*pid);
    return runsThisProgram(process) && !m_windows->canSeeWindowsOf(process);
}

void CInstanceRegistry::endStaleProcess(CKeyValueStore& values, const std::string& pidPath)
{
    if (const std::optional<std::string> recorded = values.readValue(pidPath)) {
        const std::optional<long> pid = parseDecimal(*recorded);
        // The system may have given the recorded id to another program since, so the executable is
        // compared before the kill. Ids of 0 or below must not reach kill(), where they address
        // groups of processes.
        if (pid && *pid > 0 && *pid <= INT_MAX && runsThisProgram(static_cast<pid_t>(*pid))
            && ::kill(static_cast<pid_t>(*pid), SIGKILL) != 0)
            logError(kComponent, "Cannot end stale instance %ld: %s", *pid, std::strerror(errno));
    }
    // Removed even when the kill failed or was not tried, so the old id is not considered again.
    values.deleteValue(pidPath);
}

void CInstanceRegistry::registerInstance(WindowHandle window, const std::optional<std::string>& key)
{
    const std::optional<std::string>& useKey = key ? key : m_rememberedKey;
    if (!useKey || window == 0)
        return;
    CKeyValueStore values = store();
    values.writeValue(valuePath(*useKey, "hWnd"), std::to_string(window));
    // Both values are stored as decimal text, the form parseDecimal() reads back in
    // checkInstance().
    values.writeValue(valuePath(*useKey, "ProcessId"), std::to_string(static_cast<long>(::getpid())));
}

void CInstanceRegistry::unregisterInstance(const std::optional<std::string>& key)
{
    const std::optional<std::string> useKey = key ? key : m_rememberedKey;
    // After checkInstance() returned true no key is remembered, so a copy that gave way and passes
    // no key leaves the holder's record alone.
    if (!useKey)
        return;
    CKeyValueStore values = store();
    values.deleteValue(valuePath(*useKey, "hWnd"));
    values.deleteValue(valuePath(*useKey, "ProcessId"));
    m_rememberedKey.reset();
}

bool CInstanceRegistry::runsThisProgram(pid_t pid)
{
    // A recorded id can by chance be this process's own after a restart; without this test
    // endStaleProcess() would end the caller.
    if (pid <= 0 || pid == ::getpid())
        return false;
    const std::string procExe = "/proc/" + std::to_string(pid) + "/exe";
    const std::optional<std::string> theirs = executableOf(procExe);
    const std::optional<std::string> ours = executableOf("/proc/self/exe");
    // A link that cannot be read, because the process is gone or access is denied, counts as
    // another program, so nothing is ended on a guess.
    if (!theirs || !ours)
        return false;
    // Equal paths settle it at once; the file comparison also catches one executable started under
    // two paths, such as hard links.
    return *theirs == *ours || sameFile(procExe, "/proc/self/exe");
}
