// Clip bytes from a file or from memory.
#include "video/ClipSource.h"

#include <algorithm>
#include <cstring>

// Serves a clip's bytes through one cursor, backed by either an open file or a shared block of
// memory. Both open calls close the old source first, so at most one backing is set, and reading,
// seeking and telling check the file before the memory. File positions live in the FILE itself;
// m_cursor counts only for memory.
ClipSource::~ClipSource() { close(); }

bool ClipSource::openFile(const std::string& path)
{
    close();
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr)
        return false;
    // Kept only after a successful open, since reopen() needs the path to open the file a second
    // time.
    m_path = path;
    return true;
}

void ClipSource::openMemory(MediaBytes bytes)
{
    close();
    m_memory = std::make_shared<const MediaBytes>(std::move(bytes));
}

std::unique_ptr<ClipSource> ClipSource::reopen() const
{
    auto copy = std::make_unique<ClipSource>();
    if (m_memory) {
        // Shares the block instead of copying it; the bytes live until the last source holding
        // them closes. The new cursor starts at 0, not at this one's position.
        copy->m_memory = m_memory;
        return copy;
    }
    if (m_file != nullptr && copy->openFile(m_path))
        return copy;
    return nullptr;
}

void ClipSource::close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_memory.reset();
    m_cursor = 0;
    m_path.clear();
}

std::size_t ClipSource::read(std::uint8_t* out, std::size_t size)
{
    if (m_file != nullptr)
        return std::fread(out, 1, size, m_file);
    if (!m_memory)
        return 0;
    // The subtraction can't wrap because seek() keeps the cursor within the size. With 10 bytes
    // and the cursor at 8, a request for 4 yields 2.
    const std::size_t count = std::min(size, m_memory->size() - m_cursor);
    if (count == 0)
        return 0;
    std::memcpy(out, m_memory->data() + m_cursor, count);
    m_cursor += count;
    return count;
}

bool ClipSource::seek(std::int64_t offset, int whence)
{
    if (m_file != nullptr)
        return ::fseeko(m_file, static_cast<off_t>(offset), whence) == 0;
    if (!m_memory)
        return false;
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(m_cursor);
    else if (whence == SEEK_END)
        base = static_cast<std::int64_t>(m_memory->size());
    const std::int64_t target = base + offset;
    // A target equal to the size is allowed: it is the end, where read() gives 0.
    if (target < 0 || target > static_cast<std::int64_t>(m_memory->size()))
        return false;
    m_cursor = static_cast<std::size_t>(target);
    return true;
}

std::int64_t ClipSource::tell() const
{
    if (m_file != nullptr)
        return ::ftello(m_file);
    return static_cast<std::int64_t>(m_cursor);
}

std::int64_t ClipSource::size() const
{
    if (m_memory)
        return static_cast<std::int64_t>(m_memory->size());
    if (m_file == nullptr)
        return 0;
    // Measuring moves the file's real position, so it is saved here and put back afterwards.
    const off_t here = ::ftello(m_file);
    ::fseeko(m_file, 0, SEEK_END);
    const off_t end = ::ftello(m_file);
    ::fseeko(m_file, here, SEEK_SET);
    return end;
}
