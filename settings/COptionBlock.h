// The built-in option block: the machine's switches, scrambled, inside the program file itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Layout: a 70-character start signature, one filler byte, a count byte, then per entry a 16-bit
// little-endian length and that many scrambled value bytes, and a 30-character end signature.
// Values are scrambled by adding the bytes of an 11-character key, cyclically, with one position
// carried from each value to the next, starting at 0 with the first value.
class COptionBlock {
public:
    static constexpr std::size_t kStartSignatureLength = 70;
    static constexpr std::size_t kEndSignatureLength = 30;
    static constexpr std::size_t kKeyLength = 11;
    /// Start signature, filler and count byte.
    static constexpr std::size_t kHeaderLength = kStartSignatureLength + 2;

    /// Where one value's scrambled bytes stand, counted from the start of the searched bytes.
    struct Entry {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    /// Reads the block whose start signature stands at start in bytes, entry by entry, up to the
    /// count or an end signature where the next entry would begin. Nullopt when no signature
    /// stands there or an entry runs past the end of bytes.
    static std::optional<COptionBlock> parse(std::string_view bytes, std::size_t start);
    /// The starts of every complete block (all entries, then the end signature) in a program file.
    static std::vector<std::size_t> findAll(std::string_view bytes);
    /// A copy of this program's own block, read from memory.
    static std::string ownBytes();
    /// A whole block holding values, scrambled; what the build ships, and what tests build.
    static std::string build(const std::vector<std::string>& values);

    /// The start signature as text (for searching), made at run time so the program holds it only once.
    static std::string startSignature();
    static std::string endSignature();

    /// The count byte, which may exceed the entries read when the end signature came first.
    int getCount() const { return m_count; }
    const std::vector<Entry>& getEntries() const { return m_entries; }
    /// One past the last entry's bytes (where the end signature stands in a complete block).
    std::size_t getEntriesEnd() const { return m_entriesEnd; }
    bool hasEndSignature() const { return m_hasEnd; }

    /// The unscrambled values of the entries, read from the bytes the block was parsed from.
    std::vector<std::string> values(std::string_view bytes) const;
    /// Scrambles values into bytes at the entries' places; false when the count or a length differs.
    bool writeValues(std::string& bytes, const std::vector<std::string>& values) const;

private:
    int m_count = 0;
    std::vector<Entry> m_entries;
    std::size_t m_entriesEnd = 0;
    bool m_hasEnd = false;
};
