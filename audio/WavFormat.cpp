// Parsing the header of PCM wave files.
#include "audio/WavFormat.h"

#include <cstring>

namespace {

// The 12-byte RIFF header, the 8-byte chunk header and a 16-byte format chunk; a "data" header can
// start here at the earliest.
constexpr std::size_t kHeaderBytes = 36;
constexpr std::size_t kDataSearchBytes = 256;

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Little-endian like readU16(). Each byte is widened before its shift, as a top byte of 0x80 or
// more would not fit a signed int.
std::uint32_t readU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares four bytes without a terminator; callers make sure that they exist.
bool tagAt(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Finds the "data" header's length field; false when it is not where the format chunk says.
bool findDataLength(const std::uint8_t* bytes, std::size_t size, std::uint32_t formatLength,
                    std::size_t& lengthAt)
{
    if (formatLength == 16) {
        if (size < kHeaderBytes + 8 || !tagAt(bytes + kHeaderBytes, "data"))
            return false;
        lengthAt = kHeaderBytes + 4;
        return true;
    }
    // Tries each byte offset and takes the first match. With an 18-byte format chunk the tag is at
    // 38, the length at 42 and the samples at 46.
    for (std::size_t at = kHeaderBytes; at < kHeaderBytes + kDataSearchBytes; ++at) {
        // Tag and length field together take 8 bytes, and both must lie inside the file.
        if (at + 8 > size)
            return false;
        if (tagAt(bytes + at, "data")) {
            lengthAt = at + 4;
            return true;
        }
    }
    return false;
}

} // namespace

PcmFormat pcmFormatOf(std::uint16_t channels, std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample)
{
    PcmFormat format;
    format.channels = channels;
    format.samplesPerSecond = samplesPerSecond;
    format.bitsPerSample = bitsPerSample;
    format.blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    format.bytesPerSecond = samplesPerSecond * format.blockAlign;
    return format;
}

WavError parseWav(const std::uint8_t* bytes, std::size_t size, WavInfo& info)
{
    // Clears results of an earlier parse, so NotPcmWave leaves info all zero.
    info = WavInfo{};
    // The size test comes before the tag reads, which reach up to byte 21.
    if (bytes == nullptr || size < kHeaderBytes || !tagAt(bytes, "RIFF") || !tagAt(bytes + 8, "WAVE") ||
        !tagAt(bytes + 12, "fmt ") || readU16(bytes + 20) != 1)
        return WavError::NotPcmWave;

    // These fields are taken as the file states them, not recomputed as in pcmFormatOf().
    info.format.channels = readU16(bytes + 22);
    info.format.samplesPerSecond = readU32(bytes + 24);
    info.format.bytesPerSecond = readU32(bytes + 28);
    info.format.blockAlign = readU16(bytes + 32);
    info.format.bitsPerSample = readU16(bytes + 34);

    std::size_t lengthAt = 0;
    if (!findDataLength(bytes, size, readU32(bytes + 16), lengthAt))
        return WavError::NoDataChunk;
    std::size_t length = readU32(bytes + lengthAt);
    // findDataLength() has checked that the length field fits, so dataOffset is at most size and
    // the subtraction below cannot wrap.
    info.dataOffset = lengthAt + 4;
    // A file cut short keeps the samples it has rather than reading past its end.
    if (length > size - info.dataOffset)
        length = size - info.dataOffset;
    if (info.format.blockAlign > 1)
        length -= length % info.format.blockAlign;
    info.dataLength = length;
    // info is filled in even when EmptyData is returned.
    return length == 0 ? WavError::EmptyData : WavError::None;
}

const char* describeWavError(WavError error)
{
    switch (error) {
    case WavError::None: return "no error";
    case WavError::NotPcmWave: return "not a PCM wave file";
    case WavError::NoDataChunk:
        return "no data chunk where one is looked for (right after a 16-byte format chunk, or within "
               "256 bytes after a longer one)";
    case WavError::EmptyData: return "no sample data";
    }
    // Reached only by a value outside the enumerators.
    return "unknown error";
}
