// Raw block list read from and written to "Save.dat".
#include "settings/CSavedVariables.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "log/ErrorLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Copies registered memory blocks to and from one file purely by position: the file neither names
// nor measures them, so the order and sizes given to addBlock decide which bytes land where.
// Loading and saving share m_unread, through which a load that failed or met too long a file
// affects the next save to that path.
constexpr const char* kComponent = "CSavedVariables";

std::string savePath()
{
    return CEngine::get().variablesFolder() + "/" + kSaveFileName;
}

} // namespace

CSavedVariables& CSavedVariables::get()
{
    static CSavedVariables saved;
    return saved;
}

void CSavedVariables::addBlock(void* data, std::size_t size)
{
    if (data && size > 0)
        m_blocks.push_back({ data, size });
}

std::size_t CSavedVariables::totalBytes() const
{
    std::size_t total = 0;
    for (const Block& block : m_blocks)
        total += block.size;
    return total;
}

bool CSavedVariables::matchesGameLayout() const
{
    if (m_blocks.size() != kGameSaveLayout.size())
        return false;
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i].size != kGameSaveLayout[i].size)
            return false;
    return true;
}

bool CSavedVariables::loadSaved()
{
    return loadSavedFrom(savePath());
}

bool CSavedVariables::loadSavedFrom(const std::string& path)
{
    std::string bytes;
    const SaveFile found = readSaveFile(path, bytes);
    if (found == SaveFile::Read && isWhole(bytes)) {
        m_unread.forget(path);
        // A longer file is not this layout, and its bytes past the blocks would be lost by the
        // next save.
        if (loadFromBytes(bytes) < bytes.size())
            m_unread.remember(path);
        return true;
    }
    // Short, zeroed (what a power cut leaves on some file systems) or unreadable: kept aside
    // before the next save goes over it.
    if (found != SaveFile::Missing)
        m_unread.remember(path);
    if (loadPreviousCopy(path))
        return true;
    // With no good copy a short file still fills what it covers; zeros say nothing.
    if (found == SaveFile::Read && !isAllZero(bytes))
        loadFromBytes(bytes);
    return false;
}

CSavedVariables::SaveFile CSavedVariables::readSaveFile(const std::string& path, std::string& bytes) const
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return SaveFile::Missing;
    if (readWholeFile(path, bytes))
        return SaveFile::Read;
    logError(kComponent, "Cannot read %s: %s", path.c_str(), std::strerror(errno));
    return SaveFile::Unreadable;
}

bool CSavedVariables::isWhole(std::string_view bytes) const
{
    return bytes.size() >= totalBytes() && !isAllZero(bytes);
}

bool CSavedVariables::isAllZero(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// The copy the last save replaced: the reels and cycles as they stood one save before.
bool CSavedVariables::loadPreviousCopy(const std::string& path)
{
    const std::string previous = previousCopyPath(path);
    std::string bytes;
    if (readSaveFile(previous, bytes) != SaveFile::Read || !isWhole(bytes))
        return false;
    loadFromBytes(bytes);
    logError(kComponent, "%s did not load; using its last good copy %s", path.c_str(), previous.c_str());
    return true;
}

std::size_t CSavedVariables::loadFromBytes(std::string_view bytes)
{
    std::size_t offset = 0;
    for (const Block& block : m_blocks) {
        // The offset never passes the end, so the subtraction cannot wrap. With blocks of 12 and
        // 104 bytes, a 50-byte file fills the first, then 38 bytes of the second, and the loop
        // stops with 50.
        const std::size_t take = std::min(block.size, bytes.size() - offset);
        std::memcpy(block.data, bytes.data() + offset, take);
        offset += take;
        if (take < block.size)
            break;
    }
    return offset;
}

bool CSavedVariables::saveSaved()
{
    return saveSavedTo(savePath());
}

bool CSavedVariables::saveSavedTo(const std::string& path)
{
    // Must come before the write, which would otherwise replace the contents that did not load.
    if (!m_unread.keepBeforeSave(path))
        return false;
    if (!writeFileDurably(path, toBytes())) {
        logError(kComponent, "Cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

std::string CSavedVariables::toBytes() const
{
    std::string bytes;
    bytes.reserve(totalBytes());
    for (const Block& block : m_blocks)
        bytes.append(static_cast<const char*>(block.data), block.size);
    return bytes;
}
