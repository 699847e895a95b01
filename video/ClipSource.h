// The bytes of a clip: a file read as it plays, or the whole clip in memory.
#pragma once

#include "media/MediaBytes.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

/// One read cursor over a clip's bytes. Copies made with reopen() read the same bytes with a
/// cursor of their own (a clip's picture and sound are read apart).
class ClipSource {
public:
    ClipSource() = default;
    ~ClipSource();
    ClipSource(const ClipSource&) = delete;
    ClipSource& operator=(const ClipSource&) = delete;

    /// Reads the file as the clip plays; false when it cannot be opened.
    bool openFile(const std::string& path);
    /// Reads bytes held in memory (a packaged clip, or a file asked for in memory).
    void openMemory(MediaBytes bytes);
    /// A second cursor on the same bytes; null when the file cannot be opened again.
    std::unique_ptr<ClipSource> reopen() const;
    void close();

    bool isOpen() const { return m_file != nullptr || m_memory != nullptr; }
    /// Up to size bytes from the cursor; 0 at the end.
    std::size_t read(std::uint8_t* out, std::size_t size);
    /// Moves the cursor (whence as for fseek); false when the place is outside the clip.
    bool seek(std::int64_t offset, int whence);
    void rewind() { seek(0, SEEK_SET); }
    std::int64_t tell() const;
    std::int64_t size() const;

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::shared_ptr<const MediaBytes> m_memory;
    std::size_t m_cursor = 0;
};
