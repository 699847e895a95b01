// Dated names beside the file, made by link or by an exclusive copy.
#include "engine/KeepAside.h"

#include "engine/DurableFile.h"

#include <cerrno>
#include <ctime>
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

// The copy for folders without hard links; an existing name is never written over.
bool copyExclusively(const std::string& from, const std::string& to)
{
    std::string bytes;
    return readWholeFile(from, bytes) && createFileDurably(to, bytes);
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
