// Header checks of the picture formats the game reads.
#include "graphics/PictureCheck.h"

#include <array>
#include <cctype>
#include <cstddef>

namespace {

// Picks a format from the ending of the file name, then lets that format's routine read sizes out
// of the raw bytes and compare them with fixed bounds and the real length. A refusal is a pointer
// to a string literal, so callers never free it, and null means no objection. Nothing is decoded
// and no state is kept between calls. The byte readers do not check bounds, so each routine tests
// the length before it reads.
enum class PictureFormat { None, Tga, Png, Jpeg, Bmp };

struct FormatEnding {
    std::string_view ending;
    PictureFormat format;
};
// Endings must be lower case, because endsWithNoCase folds only the name's letters.
constexpr std::array<FormatEnding, 5> kEndings{{
    { ".tga",  PictureFormat::Tga  },
    { ".png",  PictureFormat::Png  },
    { ".jpg",  PictureFormat::Jpeg },
    { ".jpeg", PictureFormat::Jpeg },
    { ".bmp",  PictureFormat::Bmp  },
}};

// The length test keeps the subtraction below from wrapping. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
bool endsWithNoCase(std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i])
            return false;
    return true;
}

PictureFormat formatOf(std::string_view name)
{
    for (const FormatEnding& row : kEndings)
        if (endsWithNoCase(name, row.ending))
            return row.format;
    return PictureFormat::None;
}

// Going through unsigned char keeps bytes from 0x80 up from sign-extending into the higher bits of
// the result.
std::uint32_t byteAt(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byteAt(b, at) | byteAt(b, at + 1) << 8; }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be16(std::string_view b, std::size_t at) { return byteAt(b, at) << 8 | byteAt(b, at + 1); }
std::uint32_t be32(std::string_view b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

// Zero is refused first; 8192 by 2048 is exactly the pixel limit and passes, 8192 by 2049 does
// not.
const char* refuseSize(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        return "it claims no pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        return "it claims more pixels than any picture of the game";
    return nullptr;
}

// Header (18 bytes), image id, colour map, then the pixels: whole for the plain types 1 to 3,
// run-length coded (at least one byte) for 9 to 11.
const char* refuseTga(std::string_view b)
{
    constexpr std::size_t kHeader = 18;
    if (b.size() < kHeader)
        return "it is shorter than its header";
    const std::uint32_t type = byteAt(b, 2);
    const std::uint32_t depth = byteAt(b, 16);
    if (const char* why = refuseSize(le16(b, 12), le16(b, 14)))
        return why;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return "its pixel depth is not one a picture has";
    // Entry bits round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes. Without
    // a colour map the length field is ignored.
    const std::uint64_t mapBytes = byteAt(b, 1) != 0 ? std::uint64_t{ le16(b, 5) } * ((byteAt(b, 7) + 7) / 8) : 0;
    const std::uint64_t before = kHeader + byteAt(b, 0) + mapBytes;
    const std::uint64_t pixels = std::uint64_t{ le16(b, 12) } * le16(b, 14) * ((depth + 7) / 8);
    const bool plain = type >= 1 && type <= 3;
    const bool coded = type >= 9 && type <= 11;
    if (!plain && !coded)
        return "its image type is not one the game reads";
    if (b.size() < before + (plain ? pixels : 1))
        return "it is shorter than its header says";
    return nullptr;
}

// The signature, then the IHDR chunk with the size; the pixels are compressed, so only a file
// too short for its first chunks can be told.
const char* refusePng(std::string_view b)
{
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // 33 bytes are the signature (8) and the whole IHDR chunk (25); 12 more are the smallest
    // possible chunk after it.
    if (b.size() < 33 + 12 || b.substr(0, 8) != kSignature || b.substr(12, 4) != "IHDR")
        return "it is no whole PNG header";
    return refuseSize(be32(b, 16), be32(b, 20));
}

// The markers up to the frame header (SOF0 to SOF15 but DHT, JPG and DAC), each segment whole.
const char* refuseJpeg(std::string_view b)
{
    if (b.size() < 4 || byteAt(b, 0) != 0xFF || byteAt(b, 1) != 0xD8)
        return "it is no JPEG file";
    std::size_t at = 2;
    // Four bytes must remain, since the marker and its length are both read before the segment is
    // checked.
    while (at + 4 <= b.size()) {
        if (byteAt(b, at) != 0xFF)
            return "its markers are damaged";
        const std::uint32_t marker = byteAt(b, at + 1);
        if (marker == 0xFF) {
            ++at;   // fill byte
            continue;
        }
        const std::uint32_t length = be16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size())
            return "it is shorter than its segments say";
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The length counts its own two bytes, so 7 is the least that covers the width's last byte
        // at at + 8. Height is stored before width, hence the swapped offsets.
        if (frame)
            return length < 7 ? "its frame header is damaged" : refuseSize(be16(b, at + 7), be16(b, at + 5));
        // Entropy-coded data follows a start of scan, so segments can't be walked beyond it.
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The two marker bytes are not in the length: a segment at 2 with length 16 leads to 20.
        at += 2 + length;
    }
    return "it has no frame header";
}

// The file header, the info header (12 bytes of 16-bit figures, or 40 and more of 32-bit ones),
// and for uncompressed pixels every row; the pixel data size a header names must fit the file.
const char* refuseBmp(std::string_view b)
{
    if (b.size() < 26 || b.substr(0, 2) != "BM")
        return "it is no BMP header";
    const std::uint32_t infoSize = le32(b, 14);
    const bool core = infoSize == 12;
    if (!core && (infoSize < 40 || b.size() < 54))
        return "it is shorter than its header";
    const std::uint64_t width = core ? le16(b, 18) : le32(b, 18);
    const auto signedHeight = static_cast<std::int32_t>(core ? le16(b, 20) : le32(b, 22));
    // A negative height marks rows stored top-down. Widening before negating keeps the lowest
    // 32-bit value from overflowing.
    const std::uint64_t height = signedHeight < 0 ? -std::int64_t{ signedHeight } : signedHeight;
    if (!core && static_cast<std::int32_t>(le32(b, 18)) < 0)
        return "it claims a negative width";
    if (const char* why = refuseSize(width, height))
        return why;
    const std::uint64_t offset = le32(b, 10);
    const std::uint32_t depth = core ? le16(b, 24) : le16(b, 28);
    const std::uint32_t compression = core ? 0 : le32(b, 30);
    const std::uint64_t dataSize = core ? 0 : le32(b, 34);
    if (depth == 0 || depth > 32)
        return "its pixel depth is not one a picture has";
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, giving 103 / 32 * 4 = 12
    // bytes. Compressed data has no predictable size, so one byte is asked for.
    const std::uint64_t rows = compression == 0 ? (width * depth + 31) / 32 * 4 * height : 1;
    // The offset is compared first so that the unsigned subtractions can't wrap.
    if (offset > b.size() || b.size() - offset < rows || b.size() - offset < dataSize)
        return "it is shorter than its header says";
    return nullptr;
}

} // namespace

bool isPictureName(std::string_view name)
{
    return formatOf(name) != PictureFormat::None;
}

const char* refusePicture(std::string_view name, std::string_view bytes)
{
    switch (formatOf(name)) {
    case PictureFormat::Tga:  return refuseTga(bytes);
    case PictureFormat::Png:  return refusePng(bytes);
    case PictureFormat::Jpeg: return refuseJpeg(bytes);
    case PictureFormat::Bmp:  return refuseBmp(bytes);
    case PictureFormat::None: return nullptr;
    }
    return nullptr;
}
