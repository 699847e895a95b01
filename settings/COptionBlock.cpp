// The built-in option block: its shipped bytes, its layout and its scrambling.
#include "settings/COptionBlock.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// The texts are written backwards and only turned round during compilation, so that the program
// file holds them forwards in one place alone: the block (a search of the file cannot hit a stray copy).
// Forwards they read "<<Torbelle machine options: scrambled switches, see torbelle-config>>#",
// "<<end of Torbelle options>>###" and, for the key, "Qv7#tB9!mWz".
constexpr std::string_view kStartBackwards = "#>>gifnoc-ellebrot ees ,sehctiws delbmarcs :snoitpo enihcam ellebroT<<";
constexpr std::string_view kEndBackwards = "###>>snoitpo ellebroT fo dne<<";
constexpr std::string_view kKeyBackwards = "zWm!9Bt#7vQ";
static_assert(kStartBackwards.size() == COptionBlock::kStartSignatureLength);
static_assert(kEndBackwards.size() == COptionBlock::kEndSignatureLength);
static_assert(kKeyBackwards.size() == COptionBlock::kKeyLength);

consteval unsigned char forwardsAt(std::string_view backwards, std::size_t i)
{
    return static_cast<unsigned char>(backwards[backwards.size() - 1 - i]);
}

constexpr unsigned char kFiller = 0x00;

// The values this build ships, for options "1" to "11": the OpenGL device kind and 32-bit colour.
constexpr std::array<unsigned char, 11> kShippedValues{{
    7,   // "1": video device kind (OpenGL)
    0,   // "2": screen size code (keep the requested size)
    1,   // "3": colour depth code (32 bits)
    0, 0, 0, 0, 0, 0, 0, 0,
}};

constexpr std::size_t kShippedSize =
    COptionBlock::kHeaderLength + kShippedValues.size() * 3 + COptionBlock::kEndSignatureLength;

struct ShippedBlock {
    unsigned char bytes[kShippedSize];
};

consteval ShippedBlock buildShipped()
{
    ShippedBlock block{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < kStartBackwards.size(); ++i)
        block.bytes[at++] = forwardsAt(kStartBackwards, i);
    block.bytes[at++] = kFiller;
    block.bytes[at++] = static_cast<unsigned char>(kShippedValues.size());
    std::size_t position = 0;
    for (unsigned char value : kShippedValues) {
        block.bytes[at++] = 1;
        block.bytes[at++] = 0;
        block.bytes[at++] = static_cast<unsigned char>(value + forwardsAt(kKeyBackwards, position++ % kKeyBackwards.size()));
    }
    for (std::size_t i = 0; i < kEndBackwards.size(); ++i)
        block.bytes[at++] = forwardsAt(kEndBackwards, i);
    return block;
}


// For use at run time the texts are kept forwards but masked; the mask is read through a volatile
// so the compiler cannot unmask them into a plain copy.
constexpr unsigned char kMask = 0x5c;
template <std::size_t N>
consteval std::array<unsigned char, N> masked(std::string_view backwards)
{
    std::array<unsigned char, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = forwardsAt(backwards, i) ^ kMask;
    return out;
}
constexpr auto kMaskedStart = masked<COptionBlock::kStartSignatureLength>(kStartBackwards);
constexpr auto kMaskedEnd = masked<COptionBlock::kEndSignatureLength>(kEndBackwards);
constexpr auto kMaskedKey = masked<COptionBlock::kKeyLength>(kKeyBackwards);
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

// torbelle-config rewrites these bytes in the program file, so they must stay in every binary and
// no read of them may be folded at compile time: the object is volatile and read byte by byte.
// Its plain name lets the build keep it in every program that links the settings.
extern "C" [[gnu::used]] const volatile ShippedBlock torbelleOptionBlock = buildShipped();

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
    const volatile unsigned char* source = torbelleOptionBlock.bytes;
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
