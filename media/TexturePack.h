// Texture pack entries: rectangles of one sheet image, listed in a ".tid" text index.
#pragma once

#include <cstddef>
#include <cstdint>

/// Longest texts of an entry record, terminator included.
inline constexpr int kTexturePackTextBytes = 260;

struct TexturePackEntry {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;   // source rectangle in the sheet, pixels
    bool rotated = false;                                    // shown turned by 270 degrees
    char indexPath[kTexturePackTextBytes] = {};              // the index file as resolved
    char entryName[kTexturePackTextBytes] = {};              // the text after ">>"
    char sheetLocator[kTexturePackTextBytes] = {};           // "%s::%s" of package and sheet, or the sheet
};

/// Reads the entry a locator such as "Texpack.tid>>gamble.tga" names (separator ".tid>>" or
/// ".TID>>" only): the index from disk, else from the named or the default package. True and
/// entry filled, or false.
bool ReadTexturePackEntry(const char* locator, TexturePackEntry& entry);

/// The one shared record that ReadTexturePackEntry(locator) overwrites.
TexturePackEntry& sharedTexturePackEntry();
bool ReadTexturePackEntry(const char* locator);

/// Finds entryName in the text of an index (first line that begins with it, without regard to
/// case) and parses its fields; sheetPrefix empty or a package name. Used by the reader above.
bool parseTexturePackIndex(const char* text, std::size_t size, const char* entryName,
                           const char* sheetPrefix, TexturePackEntry& entry);
