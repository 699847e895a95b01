// Code page 1252 to UTF-8, and padding by characters.
#include "tools/common/WesternText.h"

#include <array>
#include <cstdint>

namespace {

// 0x80 to 0x9F, where the code page differs from Latin-1; 0xFFFD where it defines nothing.
constexpr std::array<std::uint16_t, 32> kHighControls{{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
}};

// Three bytes are enough, as no code point here is above 0xFFFF. The pound sign 0xA3 becomes C2
// A3, the euro sign 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

std::string westernToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // From 0xA0 up the code page agrees with Latin-1, whose byte values are the code points
        // themselves; only 0x80 to 0x9F needs the table.
        appendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return out;
}

std::size_t utf8Length(std::string_view text)
{
    std::size_t characters = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so a pound sign followed by 5
    // is three bytes but two characters.
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

std::string padRight(std::string_view text, std::size_t width)
{
    std::string out(text);
    const std::size_t length = utf8Length(text);
    // A text already as wide or wider is returned whole, never cut.
    if (length < width)
        out.append(width - length, ' ');
    return out;
}

std::string padLeft(std::string_view text, std::size_t width)
{
    const std::size_t length = utf8Length(text);
    // The test also keeps the unsigned subtraction from wrapping round for a long text.
    std::string out(length < width ? width - length : 0, ' ');
    return out.append(text);
}
