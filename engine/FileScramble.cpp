// Scrambled file writing and bounded reading.
#include "engine/FileScramble.h"

#include "engine/CEngine.h"

#include <cassert>
#include <cstring>

namespace {

// Writes and reads bytes shifted by a repeating random key that is itself stored unshifted in
// front of them. The head is the start position and the key length, four little-endian bytes each,
// then the key. The writer adds one key byte to each data byte and the reader subtracts it, both
// stepping through the key in the same way, so values must be read in the order and sizes they
// were written. readHead() must succeed before any other read, and after one failure all later
// reads fail too.
void appendPlainUint32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not shift
// into the sign bit of an int.
std::uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace

// The + 1 makes the maximum length reachable, and position is below length. The draws come from
// the engine's shared generator and advance it length + 2 times.
ScrambleKey ScrambleKey::draw()
{
    ScrambleKey key;
    const std::uint32_t length = kMinScrambleKeyLength + random(kMaxScrambleKeyLength - kMinScrambleKeyLength + 1);
    key.position = random(length);
    key.bytes.resize(length);
    for (std::uint8_t& byte : key.bytes)
        byte = static_cast<std::uint8_t>(random(256));
    return key;
}

// Holds a reference to out, which must outlive the writer. The head is written here, before
// putBytes() moves the position, because the reader needs the starting one.
CScrambleWriter::CScrambleWriter(std::string& out, ScrambleKey key)
    : m_out(out)
    , m_key(std::move(key))
{
    assert(m_key.bytes.size() >= kMinScrambleKeyLength && m_key.bytes.size() <= kMaxScrambleKeyLength);
    assert(m_key.position < m_key.bytes.size());
    appendPlainUint32(m_out, m_key.position);
    appendPlainUint32(m_out, static_cast<std::uint32_t>(m_key.bytes.size()));
    m_out.append(reinterpret_cast<const char*>(m_key.bytes.data()), m_key.bytes.size());
}

void CScrambleWriter::putBytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t length = m_key.bytes.size();
    std::uint32_t position = m_key.position;
    for (std::size_t i = 0; i < size; ++i) {
        // The sum wraps at 256: 250 plus a key byte of 10 is stored as 4, and the reader's 4 - 10
        // wraps back to 250.
        m_out.push_back(static_cast<char>(static_cast<std::uint8_t>(bytes[i] + m_key.bytes[position])));
        if (++position == length)
            position = 0;
    }
    m_key.position = position;
}

void CScrambleWriter::putInt32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    // Lowest byte first whatever the host's byte order, matching littleEndian32() on the reading
    // side.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24) };
    putBytes(bytes, sizeof bytes);
}

void CScrambleWriter::putFloat(float value)
{
    std::int32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    putInt32(bits);
}

// A 4-byte length, then the bytes without a terminator: "ab" takes 6 bytes.
void CScrambleWriter::putText(std::string_view text)
{
    putInt32(static_cast<std::int32_t>(text.size()));
    putBytes(text.data(), text.size());
}

bool CScrambleReader::take(std::size_t size, const char*& start)
{
    // Comparing size with what remains avoids an offset + size sum that could overflow. The
    // failure is sticky, so a short read cannot be followed by a successful one from the wrong
    // place.
    if (m_failed || size > remaining()) {
        m_failed = true;
        return false;
    }
    start = m_bytes.data() + m_offset;
    m_offset += size;
    return true;
}

bool CScrambleReader::readHead()
{
    const char* head = nullptr;
    if (!take(8, head))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(head);
    const std::uint32_t position = littleEndian32(bytes);
    const std::uint32_t length = littleEndian32(bytes + 4);
    const char* key = nullptr;
    // The length is checked before any key bytes are taken. A position at or past the length would
    // index outside the key and miss the wrap test in getBytes().
    if (length < kMinScrambleKeyLength || length > kMaxScrambleKeyLength || position >= length
        || !take(length, key)) {
        m_failed = true;
        return false;
    }
    m_key.position = position;
    m_key.bytes.assign(reinterpret_cast<const std::uint8_t*>(key), reinterpret_cast<const std::uint8_t*>(key) + length);
    return true;
}

bool CScrambleReader::getBytes(void* out, std::size_t size)
{
    const char* start = nullptr;
    // An empty key means that readHead() has not succeeded, so there is nothing to unshift with.
    if (m_key.bytes.empty() || !take(size, start)) {
        m_failed = true;
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(out);
    const std::size_t length = m_key.bytes.size();
    std::uint32_t position = m_key.position;
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(start[i]) - m_key.bytes[position]);
        if (++position == length)
            position = 0;
    }
    m_key.position = position;
    return true;
}

// On failure value keeps what it held before; getFloat() behaves the same way.
bool CScrambleReader::getInt32(std::int32_t& value)
{
    unsigned char bytes[4];
    if (!getBytes(bytes, sizeof bytes))
        return false;
    value = static_cast<std::int32_t>(littleEndian32(bytes));
    return true;
}

bool CScrambleReader::getFloat(float& value)
{
    std::int32_t bits = 0;
    if (!getInt32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}
