// Instance lock, check, registration and removal over the key/value store.
#include "settings/CInstanceRegistry.h"

#include "log/ErrorLog.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kComponent = "CInstanceRegistry";
// How long a launch waits for an ended hung instance to let go of its lock.
constexpr auto kLockAfterEndWait = std::chrono::seconds(3);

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

CInstanceRegistry::~CInstanceRegistry()
{
    releaseInstance();
}

CKeyValueStore CInstanceRegistry::store() const
{
    return CKeyValueStore(m_storePath.empty() ? CKeyValueStore::defaultPath() : m_storePath);
}

std::string CInstanceRegistry::lockPathFor(const std::string& storePath, const std::string& key)
{
    std::string name = "instance-";
    for (const char c : key)
        name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '-';
    return (std::filesystem::path(storePath).parent_path() / (name + ".lock")).string();
}

CInstanceRegistry::LockState CInstanceRegistry::takeLock(const std::string& lockPath)
{
    if (holdsLock(lockPath))
        return LockState::Taken;   // this object already holds the key: the same instance checks again
    releaseInstance();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(lockPath).parent_path(), ignored);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        logError(kComponent, "Cannot open the instance lock %s: %s", lockPath.c_str(), std::strerror(errno));
        return LockState::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return LockState::HeldElsewhere;
    }
    m_lockFd = fd;
    m_lockPath = lockPath;
    return LockState::Taken;
}

bool CInstanceRegistry::holdsLock(const std::string& lockPath) const
{
    // A lock file removed and made afresh since is another lock.
    struct stat held {}, named {};
    return m_lockFd >= 0 && m_lockPath == lockPath && ::fstat(m_lockFd, &held) == 0 &&
           ::stat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool CInstanceRegistry::waitForLock(const std::string& lockPath)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockAfterEndWait;
    while (takeLock(lockPath) == LockState::HeldElsewhere) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void CInstanceRegistry::releaseInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);   // closing releases the lock
    m_lockFd = -1;
    m_lockPath.clear();
}

CInstanceRegistry::Recorded CInstanceRegistry::readRecord(const CKeyValueStore& values, const std::string& key) const
{
    Recorded recorded;
    if (const std::optional<std::string> window = values.readValue(valuePath(key, "hWnd")))
        recorded.window = parseDecimal(*window).value_or(0);
    if (const std::optional<std::string> pid = values.readValue(valuePath(key, "ProcessId"))) {
        const long number = parseDecimal(*pid).value_or(0);
        recorded.pid = (number > 0 && number <= INT_MAX) ? static_cast<pid_t>(number) : 0;
    }
    return recorded;
}

void CInstanceRegistry::clearRecord(CKeyValueStore& values, const std::string& key)
{
    values.deleteValue(valuePath(key, "hWnd"));
    values.deleteValue(valuePath(key, "ProcessId"));
}

bool CInstanceRegistry::isRecordedInstance(const Recorded& recorded) const
{
    return recorded.pid > 0 && (recorded.pid == ::getpid() || runsThisProgram(recorded.pid));
}

bool CInstanceRegistry::checkInstance(const std::string& key)
{
    CKeyValueStore values = store();
    const std::string lockPath = lockPathFor(values.getFilePath(), key);
    const Recorded recorded = readRecord(values, key);
    LockState lock = takeLock(lockPath);
    if (lock == LockState::HeldElsewhere && endHungInstance(values, key, recorded) && waitForLock(lockPath))
        lock = LockState::Taken;
    // Without a lock file the record alone decides, as best it can.
    const bool free = lock == LockState::Taken || (lock == LockState::Unavailable && !runsThisProgram(recorded.pid));
    if (free) {
        // No instance holds the key: a record is what an ended one left. Its process, if that
        // id still runs this program, is a copy that has not reached this check; it is left be.
        clearRecord(values, key);
        m_rememberedKey = key;
        return false;
    }
    m_rememberedKey.reset();
    // The holder may still be starting (nothing recorded yet), or the record may name a window
    // the display has since given to another program: only the recorded live instance's
    // window is brought forward.
    if (isRecordedInstance(recorded) && m_windows && m_windows->windowExists(recorded.window)) {
        m_windows->moveWindowToOrigin(recorded.window);
        m_windows->focusWindow(recorded.window);
    }
    return true;
}

bool CInstanceRegistry::endHungInstance(const CKeyValueStore& values, const std::string& key, const Recorded& recorded)
{
    // Only a recorded instance of this program, on a display that can see its windows, whose
    // window is gone while its record stays (an ending instance removes its record before its
    // window) hangs for certain.
    if (recorded.window == 0 || !runsThisProgram(recorded.pid) || !m_windows ||
        !m_windows->canSeeWindowsOf(recorded.pid) || m_windows->windowExists(recorded.window))
        return false;
    const Recorded again = readRecord(values, key);
    if (again.window != recorded.window || again.pid != recorded.pid)
        return false;
    if (::kill(recorded.pid, SIGKILL) != 0) {
        logError(kComponent, "Cannot end the hung instance %ld: %s", static_cast<long>(recorded.pid), std::strerror(errno));
        return false;
    }
    return true;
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
    if (!useKey)
        return;
    CKeyValueStore values = store();
    clearRecord(values, *useKey);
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
