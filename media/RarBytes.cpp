// Bounded field reading and header building shared by the RAR reader and writer.
#include "media/RarBytes.h"

#include "media/RarCrypto.h"

#include <cstring>

// Turns header bytes into fields and fields back into header bytes, low byte first. Reads advance
// one position, and a failure is sticky: later reads yield zero or nothing, so a caller can take a
// run of fields and test failed() once at the end. The put functions append to a string, from
// which makeRar5Header builds a block inside out, because its size and CRC depend on the bytes
// after them.
std::uint8_t RarByteReader::u8()
{
    if (m_failed || m_at + 1 > m_size) {
        m_failed = true;
        return 0;
    }
    return m_data[m_at++];
}

std::uint16_t RarByteReader::u16()
{
    // Read in its own statement, because the order of two calls within one expression is not
    // fixed.
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t RarByteReader::u32()
{
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

std::uint64_t RarByteReader::vint()
{
    std::uint64_t value = 0;
    // Ten groups of 7 bits cover 64 bits; a tenth byte that still asks for more fails the reader.
    // The bytes AC 02 give 0x2C + (2 << 7) = 300.
    for (int shift = 0; shift < 70; shift += 7) {
        const std::uint8_t byte = u8();
        if (m_failed)
            return 0;
        if (shift < 64)
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    m_failed = true;
    return 0;
}

bool RarByteReader::bytes(void* out, std::size_t n)
{
    // Comparing with remaining() instead of adding to m_at keeps a huge n from wrapping. On
    // failure out is left untouched.
    if (m_failed || n > remaining()) {
        m_failed = true;
        return false;
    }
    std::memcpy(out, m_data + m_at, n);
    m_at += n;
    return true;
}

std::string RarByteReader::text(std::size_t n)
{
    if (m_failed || n > remaining()) {
        m_failed = true;
        return {};
    }
    std::string value(reinterpret_cast<const char*>(m_data + m_at), n);
    m_at += n;
    return value;
}

void RarByteReader::skip(std::size_t n)
{
    if (m_failed || n > remaining()) {
        m_failed = true;
        return;
    }
    m_at += n;
}

void putU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

void putU16(std::string& out, std::uint16_t value)
{
    putU8(out, static_cast<std::uint8_t>(value));
    putU8(out, static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::string& out, std::uint32_t value)
{
    putU16(out, static_cast<std::uint16_t>(value));
    putU16(out, static_cast<std::uint16_t>(value >> 16));
}

void putVint(std::string& out, std::uint64_t value)
{
    // Tests after writing, so that zero still takes one byte.
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        putU8(out, byte);
    } while (value != 0);
}

std::size_t vintLength(std::uint64_t value)
{
    std::size_t length = 1;
    while (value >>= 7)
        ++length;
    return length;
}

std::string makeRar5Header(std::uint64_t type, std::uint64_t flags, const std::string& body,
                           const std::string& extra, std::uint64_t dataSize)
{
    if (!extra.empty())
        flags |= 0x0001;
    if (dataSize != 0)
        flags |= 0x0002;
    std::string fields;
    putVint(fields, type);
    putVint(fields, flags);
    if (flags & 0x0001)
        putVint(fields, extra.size());
    if (flags & 0x0002)
        putVint(fields, dataSize);
    fields += body;
    fields += extra;

    std::string sized;
    // The size counts from the type onwards, while the CRC covers the size as well. Type 5 with no
    // flags, body or extra gives 02 05 00 after the CRC, seven bytes in all.
    putVint(sized, fields.size());
    sized += fields;
    std::string block;
    putU32(block, crc32Of(reinterpret_cast<const std::uint8_t*>(sized.data()), sized.size()));
    block += sized;
    return block;
}
