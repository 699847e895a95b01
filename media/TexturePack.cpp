// Texture pack entries: finding the index, then the entry's line, then its eleven fields.
#include "media/TexturePack.h"

#include "media/DiskPath.h"
#include "media/MediaLocator.h"
#include "media/PackageSettings.h"
#include "media/RarPackage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

inline constexpr std::size_t kMaxIndexLine = 1023;
inline constexpr const char* kFieldSeparators = " ,\t\r\n";

// Either character ends a line, so CR, LF and CRLF files all parse alike.
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Taking the array by reference keeps its size known to sizeof. Longer text is cut to 259 bytes,
// leaving room for the terminator.
void copyText(char (&block)[kTexturePackTextBytes], const char* text, std::size_t length)
{
    const std::size_t n = std::min(length, sizeof block - 1);
    std::memcpy(block, text, n);
    block[n] = '\0';
}

/// Splits one line (already cut to its bound) into fields after the entry name.
class FieldReader {
public:
    explicit FieldReader(std::string line) : m_line(std::move(line)) {}

    /// The next field, or empty at the end of the line.
    std::string next()
    {
        // A run of separators counts as one: "a, ,b" yields "a" and "b". A field can therefore
        // never be empty in the middle of a line, which is why an empty result can stand for the
        // end.
        const std::size_t start = m_line.find_first_not_of(kFieldSeparators, m_at);
        if (start == std::string::npos) {
            m_at = m_line.size();
            return {};
        }
        std::size_t end = m_line.find_first_of(kFieldSeparators, start);
        if (end == std::string::npos)
            end = m_line.size();
        m_at = end;
        return m_line.substr(start, end - start);
    }

private:
    std::string m_line;
    std::size_t m_at = 0;
};

// Fields are positional, and parsing stops at the first missing one. Whatever was not reached
// keeps the value the caller put in entry, so a short line is not an error.
void parseFields(FieldReader& fields, const char* sheetPrefix, TexturePackEntry& entry)
{
    const std::string sheet = fields.next();
    if (sheet.empty())
        return;
    if (sheetPrefix != nullptr && sheetPrefix[0] != '\0') {
        const std::string joined = std::string(sheetPrefix) + "::" + sheet;
        copyText(entry.sheetLocator, joined.data(), joined.size());
    } else {
        copyText(entry.sheetLocator, sheet.data(), sheet.size());
    }
    std::int32_t* rectangle[] = { &entry.left, &entry.top, &entry.right, &entry.bottom };
    for (std::int32_t* side : rectangle) {
        const std::string field = fields.next();
        if (field.empty())
            return;
        *side = static_cast<std::int32_t>(std::strtol(field.c_str(), nullptr, 10));
    }
    // These four fields are skipped, but must be consumed to reach the rotation flag. With the
    // name, the sheet and the four sides they bring the flag to eleventh place.
    for (int ignored = 0; ignored < 4; ++ignored)
        if (fields.next().empty())
            return;
    const std::string rotated = fields.next();
    if (!rotated.empty())
        entry.rotated = std::strtol(rotated.c_str(), nullptr, 10) != 0;
}

/// Reads the index from disk, else from a package; prefix becomes the default package name then.
bool readIndex(const std::string& indexPath, MediaBytes& bytes, std::string& prefix)
{
    // A disk hit leaves prefix empty, so the sheet locator will carry no package part.
    if (readDiskFile(indexPath, bytes))
        return true;
    std::string archive;
    std::string member;
    if (!splitPackageLocator(indexPath.c_str(), archive, member)) {
        archive = GetPackageName();
        member = indexPath;
    }
    if (archive.empty())
        return false;
    if (readPackageMember(archive, member, GetPackagePassword(), bytes) != PackageStatus::Ok)
        return false;
    prefix = GetPackageName();
    return true;
}

} // namespace

bool parseTexturePackIndex(const char* text, std::size_t size, const char* entryName,
                           const char* sheetPrefix, TexturePackEntry& entry)
{
    const std::size_t nameLength = std::strlen(entryName);
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && !isLineEnd(text[end]))
            ++end;
        const std::size_t length = std::min(end - at, kMaxIndexLine);   // the rest of an overlong line is dropped
        // The length test comes first because text need not be terminated, and it keeps the
        // comparison inside the line. For "gamble.tga", the line "gamble.tga s.png 10 20 74 52 0 0
        // 0 0 1" gives sheet "s.png", left 10, top 20, right 74, bottom 52 and rotated true.
        if (length >= nameLength && ::strncasecmp(text + at, entryName, nameLength) == 0
            && std::memchr(text + at, '\0', length) == nullptr) {
            FieldReader fields(std::string(text + at + nameLength, length - nameLength));
            parseFields(fields, sheetPrefix, entry);
            return true;
        }
        // Continues from the real end of the line, not from the cut at 1023 bytes, so the tail of
        // an overlong line is not taken for a new entry.
        at = end;
        while (at < size && isLineEnd(text[at]))
            ++at;
    }
    return false;
}

bool ReadTexturePackEntry(const char* locator, TexturePackEntry& entry)
{
    if (locator == nullptr || std::strlen(locator) > kMaxLocatorLength)
        return false;
    const char* separator = std::strstr(locator, ".tid>>");
    if (separator == nullptr)
        separator = std::strstr(locator, ".TID>>");
    if (separator == nullptr)
        return false;
    // Four characters keep ".tid" in the path and six step over ">>" too:
    // "Texpack.tid>>gamble.tga" splits into "Texpack.tid" and "gamble.tga".
    std::string indexPath(locator, separator + 4);
    const char* entryName = separator + 6;
    if (const char* root = GetMediaRoot())
        indexPath = std::string(root) + "/" + indexPath;

    MediaBytes bytes;
    std::string prefix;
    if (!readIndex(indexPath, bytes, prefix) || bytes.empty())
        return false;
    // Reset only once the index is in hand, so a failed read leaves the caller's record untouched,
    // while an entry name not found leaves it blank. The reset also supplies the defaults that a
    // short line relies on.
    entry = TexturePackEntry{};
    if (!parseTexturePackIndex(reinterpret_cast<const char*>(bytes.data()), bytes.size(), entryName,
                               prefix.c_str(), entry))
        return false;
    copyText(entry.indexPath, indexPath.data(), indexPath.size());
    copyText(entry.entryName, entryName, std::strlen(entryName));
    return true;
}

TexturePackEntry& sharedTexturePackEntry()
{
    static TexturePackEntry entry;
    return entry;
}

bool ReadTexturePackEntry(const char* locator)
{
    return ReadTexturePackEntry(locator, sharedTexturePackEntry());
}
