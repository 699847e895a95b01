// Plain (unscrambled) little-endian fields appended to a byte string and read back from one:
// the binary formats of the play file and its snapshots of the meters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class LittleEndianWriter {
public:
    void uint32(std::uint32_t value) { raw(value, 4); }
    void uint64(std::uint64_t value) { raw(value, 8); }
    /// A text as its uint32 length followed by its bytes (no NUL).
    void text(std::string_view text);
    std::string& out() { return m_out; }

private:
    void raw(std::uint64_t value, int count);
    std::string m_out;
};

/// Reads what LittleEndianWriter wrote; once a read runs past the end it fails, and every
/// later read fails too and yields zero or empty.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::string_view in) : m_in(in) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_in.size(); }
    /// Marks the bytes as not what the writer wrote (a field out of its range, say).
    void fail() { m_ok = false; }
    std::uint32_t uint32() { return static_cast<std::uint32_t>(raw(4)); }
    std::uint64_t uint64() { return raw(8); }
    std::string text();

private:
    std::uint64_t raw(int count);
    std::string_view m_in;
    std::size_t m_at = 0;
    bool m_ok = true;
};
