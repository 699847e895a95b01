// The scrambling of the journal and settings files: a key carried at the head of the file, then
// every byte stored as byte + key[p] mod 256 with p running on cyclically across the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Key lengths a file may carry; anything else marks a damaged or foreign file.
inline constexpr std::uint32_t kMinScrambleKeyLength = 32;
inline constexpr std::uint32_t kMaxScrambleKeyLength = 255;

/// The head of a scrambled file: the starting position and the key bytes.
struct ScrambleKey {
    std::uint32_t position = 0;
    std::vector<std::uint8_t> bytes;

    /// A fresh key from the engine's generator: L = 32 + random(224), p = random(L), then L bytes
    /// each random(256), drawn in that order.
    static ScrambleKey draw();
};

/// Appends a scrambled file to a byte string: the plain head first, then scrambled fields.
class CScrambleWriter {
public:
    /// Writes p, L (32-bit little-endian) and the key, plain; the key must hold 32 to 255 bytes.
    CScrambleWriter(std::string& out, ScrambleKey key);

    void putBytes(const void* data, std::size_t size);
    void putInt32(std::int32_t value);
    void putFloat(float value);
    /// A text as its 32-bit length followed by its bytes (no NUL).
    void putText(std::string_view text);

private:
    std::string& m_out;
    ScrambleKey m_key;
};

/// Reads a scrambled file from a byte buffer. Every read is checked against the bytes left and
/// fails without reading past the end; after a failure the reader stays failed.
class CScrambleReader {
public:
    explicit CScrambleReader(std::string_view bytes) : m_bytes(bytes) {}

    /// Reads p, L and the key. False when truncated, L lies outside 32..255 or p is not below L.
    bool readHead();

    bool getBytes(void* out, std::size_t size);
    bool getInt32(std::int32_t& value);
    bool getFloat(float& value);

    std::size_t remaining() const { return m_bytes.size() - m_offset; }
    std::size_t offset() const { return m_offset; }
    bool failed() const { return m_failed; }

private:
    bool take(std::size_t size, const char*& start);

    std::string_view m_bytes;
    std::size_t m_offset = 0;
    bool m_failed = false;
    ScrambleKey m_key;
};
