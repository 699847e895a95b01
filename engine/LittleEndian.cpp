// Little-endian fields, a byte at a time, so the files read the same on any host.
#include "engine/LittleEndian.h"

// Integers go out lowest byte first and texts behind a 32-bit length; the reader must ask for
// fields in the order written, and one short read fails it for good.
void LittleEndianWriter::text(std::string_view text)
{
    uint32(static_cast<std::uint32_t>(text.size()));
    m_out.append(text);
}

void LittleEndianWriter::raw(std::uint64_t value, int count)
{
    // With count 4, 0x0102 goes out as 02 01 00 00.
    for (int i = 0; i < count; ++i)
        m_out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t LittleEndianReader::raw(int count)
{
    // m_at never passes the end, so this subtraction cannot wrap.
    if (!m_ok || m_in.size() - m_at < static_cast<std::size_t>(count)) {
        m_ok = false;
        return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_in[m_at + static_cast<std::size_t>(i)])) << (8 * i);
    m_at += static_cast<std::size_t>(count);
    return value;
}

std::string LittleEndianReader::text()
{
    const std::uint32_t length = uint32();
    // A damaged length is refused before any text is allocated.
    if (!m_ok || m_in.size() - m_at < length) {
        m_ok = false;
        return {};
    }
    std::string text(m_in.substr(m_at, length));
    m_at += length;
    return text;
}
