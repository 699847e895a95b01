// Stored files kept in memory: while a set is installed, the durable file layer reads and writes
// it instead of the disk (a headless run that plays millions of plays, each saving its state).
#pragma once

#include <map>
#include <string>
#include <string_view>

/// Whole files by path, with the durable layer's rules: a create fails on an existing path, a read
/// of a missing path fails with ENOENT. Used by one thread at a time.
class MemoryFiles {
public:
    bool write(const std::string& path, std::string_view bytes);
    bool create(const std::string& path, std::string_view bytes);
    bool read(const std::string& path, std::string& bytes) const;
    void clear() { m_files.clear(); }

    const std::map<std::string, std::string>& files() const { return m_files; }

private:
    std::map<std::string, std::string> m_files;
};

/// Installs the set the durable layer uses from now on; null goes back to the disk.
void installMemoryFiles(MemoryFiles* files);
/// The installed set, or null.
MemoryFiles* installedMemoryFiles();
