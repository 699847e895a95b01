// Random-access bytes of an archive: an open file, or a block of memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CRarSource {
public:
    /// A source over memory that the caller keeps alive.
    CRarSource(const std::uint8_t* data, std::size_t size) : m_memory(data), m_size(size) {}
    /// A source over a file; isOpen() tells whether it opened.
    explicit CRarSource(const std::string& path);
    ~CRarSource();
    CRarSource(const CRarSource&) = delete;
    CRarSource& operator=(const CRarSource&) = delete;

    bool isOpen() const { return m_memory != nullptr || m_fd >= 0; }
    std::uint64_t size() const { return m_size; }
    /// Reads exactly n bytes at offset; false when they are not all there.
    bool readAt(std::uint64_t offset, void* out, std::size_t n) const;

private:
    const std::uint8_t* m_memory = nullptr;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};
