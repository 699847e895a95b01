// Stored files in memory, for the durable file layer.
#include "engine/MemoryFiles.h"

#include <atomic>
#include <cerrno>

namespace {

// Not owned: the installer keeps the set alive until another or null replaces it.
std::atomic<MemoryFiles*> g_installed{nullptr};

} // namespace

bool MemoryFiles::write(const std::string& path, std::string_view bytes)
{
    // Creates a missing entry or replaces the old contents, keeping no previous copy.
    m_files[path].assign(bytes);
    return true;
}

bool MemoryFiles::create(const std::string& path, std::string_view bytes)
{
    // emplace leaves an existing entry as it was.
    if (!m_files.emplace(path, std::string(bytes)).second) {
        errno = EEXIST;
        return false;
    }
    return true;
}

bool MemoryFiles::read(const std::string& path, std::string& bytes) const
{
    const auto found = m_files.find(path);
    // On failure bytes keeps what the caller had in it.
    if (found == m_files.end()) {
        errno = ENOENT;
        return false;
    }
    bytes = found->second;
    return true;
}

void installMemoryFiles(MemoryFiles* files)
{
    g_installed.store(files);
}

MemoryFiles* installedMemoryFiles()
{
    // Relaxed loads order no other memory, only the pointer itself.
    return g_installed.load(std::memory_order_relaxed);
}
