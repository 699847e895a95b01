// Parsing wave headers: the PCM check, both ways of finding "data", and damaged lengths.
#include "audio/WavFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds wave files in memory and checks what parseWav reports for them: the error and, on
// success, where the samples start, how long they run and the format fields. Numbers go in low
// byte first, as RIFF requires. wave() stacks them into a header whose claimed data length can
// differ from the bytes that follow it. A table sends most cases through one loop, and a second
// test covers a RIFF file of another kind and an empty buffer.
void put16(std::string& out, unsigned v) { out.push_back(char(v & 0xFF)); out.push_back(char((v >> 8) & 0xFF)); }
void put32(std::string& out, unsigned v) { put16(out, v & 0xFFFF); put16(out, v >> 16); }

// A stereo 16-bit header with a format chunk of fmtBytes, extra bytes before "data", and a
// data chunk claiming claimed bytes of which present are there.
std::string wave(unsigned tag, unsigned fmtBytes, std::string between, unsigned claimed, unsigned present)
{
    std::string out = "RIFF";
    // The RIFF size stays 0 in every built file, so the cases expecting None also require parseWav
    // to accept a size that does not match.
    put32(out, 0);
    out += "WAVEfmt ";
    put32(out, fmtBytes);
    put16(out, tag);
    put16(out, 2);
    put32(out, 22050);
    // Bytes per second: 22050 frames of 4 bytes, one 16-bit sample for each of 2 channels.
    put32(out, 88200);
    put16(out, 4);
    put16(out, 16);
    // The fields above fill 16 bytes of the format chunk. A size of 18 adds two zero bytes, which
    // moves the samples from offset 44 to 46.
    out.append(fmtBytes > 16 ? fmtBytes - 16 : 0, '\0');
    out += between;
    out += "data";
    put32(out, claimed);
    out.append(present, '\x11');
    return out;
}

} // namespace

TEST(WavFormatTest, FindsTheSamples)
{
    struct Case {
        const char* name;
        std::string bytes;
        WavError error;
        std::size_t offset;
        std::size_t length;
    };
    // Offsets add up as 12 for RIFF and WAVE, 8 for the format chunk's head, the format itself,
    // any chunk between, and 8 for the data head: 12 + 8 + 18 + 12 + 8 = 58. Lengths are cut to
    // the bytes present and then to whole 4-byte frames, so 402 present bytes give 400, and 2 give
    // none at all.
    const Case cases[] = {
        { "16-byte format",      wave(1, 16, "", 400, 400),                WavError::None,        44, 400 },
        { "18-byte format",      wave(1, 18, "", 400, 400),                WavError::None,        46, 400 },
        { "list chunk before",   wave(1, 18, std::string("LIST\4\0\0\0abcd", 12), 8, 8),    WavError::None,        58,   8 },
        { "16 bytes, no data",   wave(1, 16, std::string("LIST\4\0\0\0abcd", 12), 8, 8),    WavError::NoDataChunk,  0,   0 },
        { "float samples",       wave(3, 16, "", 400, 400),                WavError::NotPcmWave,   0,   0 },
        { "empty data",          wave(1, 16, "", 0, 0),                    WavError::EmptyData,   44,   0 },
        { "cut short",           wave(1, 16, "", 4000, 402),               WavError::None,        44, 400 },
        { "half a sample frame", wave(1, 16, "", 2, 2),                    WavError::EmptyData,   44,   0 },
        { "data past the search", wave(1, 18, std::string(300, 'x'), 8, 8), WavError::NoDataChunk, 0,   0 },
        { "too short",           std::string("RIFF\0\0\0\0WAVE", 12),      WavError::NotPcmWave,   0,   0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavInfo info;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(parseWav(bytes, c.bytes.size(), info), c.error);
        if (c.error == WavError::None) {
            EXPECT_EQ(info.dataOffset, c.offset);
            EXPECT_EQ(info.dataLength, c.length);
            EXPECT_EQ(info.format.channels, 2);
            EXPECT_EQ(info.format.samplesPerSecond, 22050u);
            EXPECT_EQ(info.format.bitsPerSample, 16);
        }
    }
}

TEST(WavFormatTest, RejectsOtherRiffFiles)
{
    std::string avi = wave(1, 16, "", 8, 8);
    // Bytes 8 to 11 name the kind of RIFF file. Everything else stays a valid PCM header, so only
    // this name can cause the rejection.
    avi.replace(8, 4, "AVI ");
    WavInfo info;
    EXPECT_EQ(parseWav(reinterpret_cast<const std::uint8_t*>(avi.data()), avi.size(), info), WavError::NotPcmWave);
    EXPECT_EQ(parseWav(nullptr, 0, info), WavError::NotPcmWave);
}
