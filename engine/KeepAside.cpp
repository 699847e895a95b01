// Dated names beside the file, made by link or by an exclusive copy.
#include "engine/KeepAside.h"

#include "engine/DurableFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNameTries = 100;

std::string datedName(const std::string& path, int attempt)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".unread-" + stamp;
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name;
}

bool writeAllTo(int fd, const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        at += static_cast<std::size_t>(written);
    }
    return ::fsync(fd) == 0;
}

// The copy for folders without hard links; O_EXCL, so an existing name is never written over.
bool copyExclusively(const std::string& from, const std::string& to)
{
    std::string bytes;
    if (!readWholeFile(from, bytes))
        return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = writeAllTo(fd, bytes);
    const int failure = errno;
    ::close(fd);
    if (!written) {
        ::unlink(to.c_str());   // only the partial copy just made
        errno = failure;
    }
    return written;
}

bool linkOrCopy(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST || errno == ENOENT)
        return false;
    return copyExclusively(from, to);
}

} // namespace

bool keepFileAside(const std::string& path, std::string& keptPath)
{
    keptPath.clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const std::string candidate = datedName(path, attempt);
        if (linkOrCopy(path, candidate)) {
            keptPath = candidate;
            return true;
        }
        if (errno == ENOENT)
            return ::lstat(path.c_str(), &info) != 0;   // the file went away meanwhile: nothing to keep
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}
