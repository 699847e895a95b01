// Byte-level helpers of the RAR formats: bounded little-endian and vint reading, and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Reads fields from a header buffer; any read past the end sets the failed flag and yields 0.
class RarByteReader {
public:
    RarByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    /// RAR 5.0's variable-length integer: 7 bits a byte, low first, high bit continues (10 bytes at most).
    std::uint64_t vint();
    /// Copies n bytes out; false (and failed) when fewer remain.
    bool bytes(void* out, std::size_t n);
    /// n bytes as text; empty (and failed) when fewer remain.
    std::string text(std::size_t n);
    void skip(std::size_t n);

    bool failed() const { return m_failed; }
    std::size_t position() const { return m_at; }
    std::size_t remaining() const { return m_size - m_at; }
    /// Narrows the readable end to position() + n (clamped); used for extra records.
    void limit(std::size_t n) { m_size = m_at + (n < remaining() ? n : remaining()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_failed = false;
};

/// Appends little-endian and vint fields.
void putU8(std::string& out, std::uint8_t value);
void putU16(std::string& out, std::uint16_t value);
void putU32(std::string& out, std::uint32_t value);
void putVint(std::string& out, std::uint64_t value);
/// Length in bytes of value as a vint.
std::size_t vintLength(std::uint64_t value);

/// One RAR 5.0 header block: CRC32, size, type, flags, extra and data sizes, body and extra area.
std::string makeRar5Header(std::uint64_t type, std::uint64_t flags, const std::string& body,
                           const std::string& extra, std::uint64_t dataSize);
