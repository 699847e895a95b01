// The built-in option block: its shipped bytes, its layout and its scrambling.
#include "settings/COptionBlock.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kStartText = "<<Torbelle machine options: scrambled switches, see torbelle-config>>#";
constexpr std::string_view kEndText = "<<end of Torbelle options>>###";
constexpr std::string_view kKeyText = "Qv7#tB9!mWz";
static_assert(kStartText.size() == COptionBlock::kStartSignatureLength);
static_assert(kEndText.size() == COptionBlock::kEndSignatureLength);
static_assert(kKeyText.size() == COptionBlock::kKeyLength);

constexpr unsigned char kFiller = 0x00;

// The values this build ships, for options "1" to "11": the OpenGL device kind and 32-bit colour.
constexpr std::array<unsigned char, 11> kShippedValues{{
    7,   // "1": video device kind (OpenGL)
    0,   // "2": screen size code (keep the requested size)
    1,   // "3": colour depth code (32 bits)
    0, 0, 0, 0, 0, 0, 0, 0,
}};

constexpr std::size_t kShippedSize = COptionBlock::kHeaderLength + kShippedValues.size() * 3 + kEndText.size();

struct ShippedBlock {
    unsigned char bytes[kShippedSize];
};

constexpr ShippedBlock buildShipped()
{
    ShippedBlock block{};
    std::size_t at = 0;
    for (char c : kStartText)
        block.bytes[at++] = static_cast<unsigned char>(c);
    block.bytes[at++] = kFiller;
    block.bytes[at++] = static_cast<unsigned char>(kShippedValues.size());
    std::size_t position = 0;
    for (unsigned char value : kShippedValues) {
        block.bytes[at++] = 1;
        block.bytes[at++] = 0;
        block.bytes[at++] = static_cast<unsigned char>(value + kKeyText[position++ % kKeyText.size()]);
    }
    for (char c : kEndText)
        block.bytes[at++] = static_cast<unsigned char>(c);
    return block;
}

// torbelle-config rewrites these bytes in the program file, so they must stay in every binary and
// no read of them may be folded at compile time: the object is volatile and read byte by byte.
[[gnu::used]] const volatile ShippedBlock g_shippedBlock = buildShipped();

// The signatures are kept masked so that the block is the only place the program holds them whole.
constexpr unsigned char kMask = 0x5c;
template <std::size_t N>
constexpr std::array<unsigned char, N> masked(std::string_view text)
{
    std::array<unsigned char, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<unsigned char>(text[i]) ^ kMask;
    return out;
}
constexpr auto kMaskedStart = masked<kStartText.size()>(kStartText);
constexpr auto kMaskedEnd = masked<kEndText.size()>(kEndText);
constexpr auto kMaskedKey = masked<kKeyText.size()>(kKeyText);
volatile unsigned char g_mask = kMask;

template <std::size_t N>
std::string unmasked(const std::array<unsigned char, N>& text)
{
    const unsigned char mask = g_mask;
    std::string out(N, '\0');
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<char>(text[i] ^ mask);
    return out;
}

bool startsWith(std::string_view bytes, std::size_t at, const std::string& text)
{
    return at <= bytes.size() && bytes.substr(at).starts_with(text);
}

std::size_t readLength(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

} // namespace

std::string COptionBlock::startSignature()
{
    return unmasked(kMaskedStart);
}

std::string COptionBlock::endSignature()
{
    return unmasked(kMaskedEnd);
}

std::optional<COptionBlock> COptionBlock::parse(std::string_view bytes, std::size_t start)
{
    if (!startsWith(bytes, start, startSignature()) || bytes.size() - start < kHeaderLength)
        return std::nullopt;
    const std::string end = endSignature();
    COptionBlock block;
    block.m_count = static_cast<unsigned char>(bytes[start + kStartSignatureLength + 1]);
    std::size_t at = start + kHeaderLength;
    for (int k = 0; k < block.m_count; ++k) {
        if (startsWith(bytes, at, end))
            break;
        if (bytes.size() - at < 2)
            return std::nullopt;
        const std::size_t length = readLength(bytes, at);
        at += 2;
        if (bytes.size() - at < length)
            return std::nullopt;
        block.m_entries.push_back({at, length});
        at += length;
    }
    block.m_entriesEnd = at;
    block.m_hasEnd = startsWith(bytes, at, end);
    return block;
}

std::vector<std::size_t> COptionBlock::findAll(std::string_view bytes)
{
    const std::string start = startSignature();
    std::vector<std::size_t> found;
    for (std::size_t at = bytes.find(start); at != std::string_view::npos; at = bytes.find(start, at + 1)) {
        const std::optional<COptionBlock> block = parse(bytes, at);
        if (block && block->hasEndSignature())
            found.push_back(at);
    }
    return found;
}

std::string COptionBlock::ownBytes()
{
    const volatile unsigned char* source = g_shippedBlock.bytes;
    std::string out(kShippedSize, '\0');
    for (std::size_t i = 0; i < kShippedSize; ++i)
        out[i] = static_cast<char>(source[i]);
    return out;
}

std::string COptionBlock::build(const std::vector<std::string>& values)
{
    std::string out = startSignature();
    out += static_cast<char>(kFiller);
    out += static_cast<char>(values.size() & 0xff);
    for (const std::string& value : values) {
        out += static_cast<char>(value.size() & 0xff);
        out += static_cast<char>((value.size() >> 8) & 0xff);
        out += value;
    }
    out += endSignature();
    COptionBlock block = *parse(out, 0);
    block.writeValues(out, values);
    return out;
}

std::vector<std::string> COptionBlock::values(std::string_view bytes) const
{
    const std::string key = unmasked(kMaskedKey);
    std::vector<std::string> out;
    std::size_t position = 0;
    for (const Entry& entry : m_entries) {
        std::string value(bytes.substr(entry.offset, entry.length));
        for (char& c : value)
            c = static_cast<char>(static_cast<unsigned char>(c) - static_cast<unsigned char>(key[position++ % kKeyLength]));
        out.push_back(std::move(value));
    }
    return out;
}

bool COptionBlock::writeValues(std::string& bytes, const std::vector<std::string>& values) const
{
    if (values.size() != m_entries.size())
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].size() != m_entries[i].length || m_entries[i].offset + m_entries[i].length > bytes.size())
            return false;
    const std::string key = unmasked(kMaskedKey);
    std::size_t position = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = 0; j < values[i].size(); ++j)
            bytes[m_entries[i].offset + j] = static_cast<char>(static_cast<unsigned char>(values[i][j]) +
                                                               static_cast<unsigned char>(key[position++ % kKeyLength]));
    return true;
}
