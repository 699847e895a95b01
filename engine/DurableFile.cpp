// Temporary file, fsync, the last good copy, rename, fsync of the folder.
#include "engine/DurableFile.h"

#include "engine/MemoryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary of its own beside path for every save, so that two writers of one file (two
// instances, or a tool pointed at a live folder) never write into each other's temporary.
int createTemporary(const std::string& path, std::string& temporary)
{
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temporary.assign(name.data());
    ::fchmod(fd, 0644);   // mkostemp makes it private; the stored files have always been readable
    return fd;
}

// The file about to be replaced becomes the last good copy: a second name for the same bytes,
// put in place by a rename, so a crash leaves either the older copy or this one. Best effort: a
// folder without hard links keeps the copy it had, and the save itself goes on.
void keepPreviousCopy(const std::string& path)
{
    static std::atomic<unsigned> s_serial{0};
    const std::string link = path + ".prev-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial);
    if (::link(path.c_str(), link.c_str()) != 0)
        return;
    // A rename onto another name of the same file (a writer beside this one just made it)
    // leaves both names, so the extra name is removed in any case.
    ::rename(link.c_str(), previousCopyPath(path).c_str());
    ::unlink(link.c_str());
}

} // namespace

std::string previousCopyPath(const std::string& path)
{
    return path + ".prev";
}

bool writeFileDurably(const std::string& path, std::string_view bytes)
{
    if (MemoryFiles* memory = installedMemoryFiles())
        return memory->write(path, bytes);
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (written)
        keepPreviousCopy(path);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : savedErrno;
        ::unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

bool createFileDurably(const std::string& path, std::string_view bytes)
{
    if (MemoryFiles* memory = installedMemoryFiles())
        return memory->create(path, bytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int failure = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());   // only the partial file just made
        errno = failure;
    }
    return written;
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    if (const MemoryFiles* memory = installedMemoryFiles())
        return memory->read(path, bytes);
    // Non-blocking open, so that a FIFO put where a file belongs cannot stop the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int failure = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = failure;
        return false;
    }
    bytes.clear();
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int failure = errno;
            ::close(fd);
            errno = failure;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}
