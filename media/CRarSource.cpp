// File and memory sources for the RAR reader.
#include "media/CRarSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Leaves m_fd at -1 on failure, which is what isOpen() tests. Opening a folder read-only can
// succeed, so the fstat check turns away whatever is not a regular file.
CRarSource::CRarSource(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
}

CRarSource::~CRarSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CRarSource::readAt(std::uint64_t offset, void* out, std::size_t n) const
{
    // Comparing n with the bytes left avoids the wrap that offset + n could suffer: with size 100,
    // offset 90 and n 20, 20 > 10 fails.
    if (offset > m_size || n > m_size - offset)
        return false;
    if (m_memory != nullptr) {
        std::memcpy(out, m_memory + offset, n);
        return true;
    }
    auto* cursor = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        // pread may return fewer bytes than asked, so the loop advances by what came; 0 means the
        // file has shrunk since m_size was taken.
        const ssize_t got = ::pread(m_fd, cursor, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        cursor += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}
