// The picture check before decoding: small real pictures pass, and headers that claim too many
// pixels or more bytes than the file holds are refused with their reason.
#include "graphics/PictureCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Width and height are stored as little-endian 16-bit values, so 300 becomes 0x2C 0x01. pixelBytes
// is independent of them, which lets a case claim more pixels than it carries.
std::string tga(int width, int height, int depth, int type, std::size_t pixelBytes)
{
    std::string header(18, '\0');
    header[2] = static_cast<char>(type);
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
    header[16] = static_cast<char>(depth);
    return header + std::string(pixelBytes, '\x7f');
}

std::string be32(std::uint32_t v)
{
    return { static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v) };
}

// The explicit length of 16 keeps the NUL bytes of the chunk length, where a plain literal would
// end at the first one. The whole string is 49 bytes, so the case cut to 30 still holds both
// dimensions but not the whole chunk.
std::string png(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(width) + be32(height) + std::string(25, '\0');
}

std::string le32(std::uint32_t v)
{
    return { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24) };
}

// The two headers take 14 + 40 = 54 bytes, which is also the pixel offset. At 24 bits a row of 2
// pixels is 6 bytes padded to 8, so a 2 by 2 picture needs exactly 16 pixel bytes.
std::string bmp(std::int32_t width, std::int32_t height, std::uint32_t dataSize, std::size_t pixelBytes)
{
    std::string b = "BM" + le32(54 + static_cast<std::uint32_t>(pixelBytes)) + le32(0) + le32(54) + le32(40) +
                    le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height)) +
                    std::string("\x01\0\x18\0", 4) + le32(0) + le32(dataSize) + std::string(16, '\0');
    return b + std::string(pixelBytes, '\0');
}

// A 4-byte APP0 segment precedes the frame header, so a reader has to step over a segment to find
// the size. The frame header holds height before width, both big-endian.
std::string jpeg(int width, int height)
{
    const std::string sof = std::string("\xFF\xC0\0\x0b\x08", 5) + char(height >> 8) + char(height & 0xFF) +
                            char(width >> 8) + char(width & 0xFF) + std::string("\x01\x01\x11\0", 4);
    return std::string("\xFF\xD8\xFF\xE0\0\x04\0\0", 8) + sof + std::string("\xFF\xD9\0\0", 4);
}

} // namespace

TEST(PictureCheckTest, SmallPicturesPassAndLyingHeadersAreRefused)
{
    struct Case { const char* name; std::string bytes; bool refused; };
    // The uncoded 2 by 2 picture at 32 bits needs 16 bytes and has them, while 64 by 64 needs
    // 16384 and has 100. The run-length case passes with 4 bytes although its pixels unpack to 12.
    const Case cases[] = {
        { "a.tga",  tga(2, 2, 32, 2, 16),        false },
        { "A.TGA",  tga(2, 2, 24, 10, 4),        false },   // run-length coded
        { "a.tga",  tga(65535, 65535, 32, 2, 64), true },   // the pixel bound
        { "a.tga",  tga(64, 64, 32, 2, 100),     true },    // shorter than its pixels
        { "a.tga",  tga(2, 2, 7, 2, 16),         true },    // no such depth
        { "a.tga",  std::string("\x89PNG", 4),   true },    // shorter than a header
        { "a.png",  png(640, 480),               false },
        { "a.png",  png(100000, 2),              true },
        { "a.png",  png(0, 10),                  true },
        { "a.png",  png(64, 64).substr(0, 30),   true },
        { "a.bmp",  bmp(2, 2, 16, 16),           false },
        { "a.bmp",  bmp(2, -2, 16, 16),          false },   // top-down rows
        { "a.bmp",  bmp(2, 2, 0xFFFFFFFFu, 16),  true },    // a data size past the file
        { "a.bmp",  bmp(2000, 2000, 0, 16),      true },    // rows past the file
        { "a.jpg",  jpeg(320, 200),              false },
        { "a.jpeg", jpeg(9000, 10),              true },
        { "a.jpg",  std::string("\xFF\xD8\xFF\xD9", 4), true },   // no frame header
        { "a.wav",  "RIFF",                      false },   // no picture: not checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" of ") + std::to_string(c.bytes.size()) + " bytes");
        const char* why = refusePicture(c.name, c.bytes);
        // A null reason means the picture was accepted; otherwise the reason is printed when the
        // expectation fails.
        EXPECT_EQ(why != nullptr, c.refused) << (why ? why : "");
    }
    EXPECT_TRUE(isPictureName("POP.Tga"));
    EXPECT_FALSE(isPictureName("Sound.wav"));
}
