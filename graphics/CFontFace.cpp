// FreeType faces: loading by file and family or through fontconfig, line measuring and drawing.
#include "graphics/CFontFace.h"

#include "media/MediaReaders.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <mutex>
#include <strings.h>

namespace {

// One FreeType instance, made on first use and shared by every face; it is never released.
FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

/// The single-byte Western code page is Latin-1 apart from a few punctuation marks, which map
/// to their Unicode code points.
FT_ULong codePoint(unsigned char c)
{
    // Unlisted bytes keep their value as the code point, so 0xA3 becomes U+00A3, the pound sign.
    switch (c) {
    case 0x80: return 0x20AC;
    case 0x91: return 0x2018;
    case 0x92: return 0x2019;
    case 0x93: return 0x201C;
    case 0x94: return 0x201D;
    case 0x96: return 0x2013;
    case 0x97: return 0x2014;
    default: return c;
    }
}

/// The pen advance in 26.6 units that kerning adds between two glyphs: 0 unless both glyphs
/// exist and the face carries kerning.
FT_Pos kerningBetween(FT_Face face, FT_UInt previous, FT_UInt glyph)
{
    // Glyph 0 is both the callers' start-of-line value and FreeType's index for a character the
    // face lacks.
    if (previous == 0 || glyph == 0 || !FT_HAS_KERNING(face))
        return 0;
    FT_Vector kern;
    FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
    return kern.x;
}

/// fontconfig's file and face index for a family name.
bool matchSystemFont(const std::string& family, bool bold, std::string& file, int& index)
{
    // Serialises the fontconfig lookups made through this function.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr)
        return false;
    if (bold)
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Both substitutions must come before the match: they apply the configured aliases and fill in
    // the properties the pattern leaves open. The match is the nearest installed font, so its
    // family may differ from the one asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
    if (found) {
        // The path belongs to the match pattern, so it is copied out before that pattern is
        // destroyed.
        file = reinterpret_cast<const char*>(path);
        index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

CFontFace::~CFontFace()
{
    if (m_face)
        FT_Done_Face(m_face);
}

// An empty fontFile asks fontconfig for the family; otherwise the file is read into memory and
// searched for it. The old face is released first in either case, so a failed load leaves no face,
// and measuring then gives 0 and drawing does nothing.
bool CFontFace::load(const std::string& fontFile, const std::string& family, bool bold, const char* password)
{
    if (m_face) {
        FT_Done_Face(m_face);
        m_face = nullptr;
    }
    m_embolden = false;
    if (fontFile.empty()) {
        std::string path;
        int index = 0;
        if (!matchSystemFont(family.empty() ? "Arial" : family, bold, path, index))
            return false;
        if (FT_New_Face(library(), path.c_str(), index, &m_face) != 0)
            return false;
        // Bold strokes are synthesised only when the matched face is not bold already.
        m_embolden = bold && !(m_face->style_flags & FT_STYLE_FLAG_BOLD);
        return true;
    }
    MediaSource source = readEngineMedia(fontFile.c_str(), password);
    if (!source.found() || source.bytes.empty())
        return false;
    // FreeType does not copy a memory font, so m_bytes must stay unchanged for as long as m_face
    // is open. This is also why the old face is closed before the buffer is replaced.
    m_bytes = std::move(source.bytes);
    // Face index -1 opens no usable face; it only reports how many the file holds.
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(library(), m_bytes.data(), static_cast<FT_Long>(m_bytes.size()), -1, &probe) != 0)
        return false;
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    // The face whose family is the one named; among several, the bold one when asked.
    FT_Long chosen = 0;
    bool chosenBold = false;
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library(), m_bytes.data(), static_cast<FT_Long>(m_bytes.size()), i, &face) != 0)
            continue;
        const bool sameFamily = face->family_name && strcasecmp(face->family_name, family.c_str()) == 0;
        const bool isBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        if (sameFamily && (chosen == 0 || isBold == bold)) {
            chosen = i;
            chosenBold = isBold;
        }
        FT_Done_Face(face);
    }
    if (FT_New_Memory_Face(library(), m_bytes.data(), static_cast<FT_Long>(m_bytes.size()), chosen, &m_face) != 0)
        return false;
    m_embolden = bold && !chosenBold;
    return true;
}

// Must succeed before measuring or drawing, which read the face's current size. Sizes below 1 are
// raised to 1; false without a face.
bool CFontFace::setPixelSize(int size)
{
    return m_face && FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(size < 1 ? 1 : size)) == 0;
}

int CFontFace::lineHeight() const
{
    if (m_face == nullptr)
        return 0;
    // Metrics are in 1/64 pixel and the descender is negative, so subtracting it adds the depth.
    // With 896 and -192 the sum is 1088, and (1088 + 63) >> 6 gives 17 pixels.
    return static_cast<int>((m_face->size->metrics.ascender - m_face->size->metrics.descender + 63) >> 6);
}

int CFontFace::ascender() const { return m_face ? static_cast<int>((m_face->size->metrics.ascender + 63) >> 6) : 0; }

// Walks the pen as drawLineRaw does, adding kerning and advances, so the two must change together.
// The total is rounded up: 650 units give 11 pixels.
int CFontFace::lineWidth(const char* text, std::size_t length) const
{
    if (m_face == nullptr)
        return 0;
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(m_face, codePoint(static_cast<unsigned char>(text[i])));
        pen += kerningBetween(m_face, previous, glyph);
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT) == 0) {
            // Emboldening also widens the advance, so it has to come before the advance is read.
            if (m_embolden)
                FT_GlyphSlot_Embolden(m_face->glyph);
            pen += m_face->glyph->advance.x;
        }
        previous = glyph;
    }
    return static_cast<int>((pen + 63) >> 6);
}

// Here y is the top of the line, not the baseline. Each covered pixel goes to fn with a coverage
// of 1 to 255; nothing is clipped here, so fn may receive positions outside its target.
void CFontFace::drawLineRaw(const char* text, std::size_t length, int x, int y, bool smooth, Coverage fn, void* context) const
{
    if (m_face == nullptr)
        return;
    const int baseline = y + ascender();
    FT_Pos pen = static_cast<FT_Pos>(x) << 6;
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(m_face, codePoint(static_cast<unsigned char>(text[i])));
        pen += kerningBetween(m_face, previous, glyph);
        previous = glyph;
        // A glyph that fails to load moves the pen no further, just as in lineWidth.
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT) != 0)
            continue;
        FT_GlyphSlot slot = m_face->glyph;
        if (m_embolden)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            // The pen is cut down to a whole pixel. bitmap_top counts upwards from the baseline
            // while y grows downwards, hence the subtraction: baseline 30 and top 12 start at row
            // 18.
            const int left = static_cast<int>(pen >> 6) + slot->bitmap_left;
            const int top = baseline - slot->bitmap_top;
            for (unsigned row = 0; row < b.rows; ++row) {
                // The signed cast keeps the offset right for a negative pitch, which unsigned
                // arithmetic would wrap.
                const unsigned char* line = b.buffer + static_cast<long>(row) * b.pitch;
                for (unsigned col = 0; col < b.width; ++col) {
                    // The bitmap's own mode decides, since a font's embedded bitmap can be 1-bit
                    // even when smooth is set. Bits run from the high end: column 10 is byte 1,
                    // shifted by 5, and a set bit counts as 255.
                    const int coverage = b.pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((line[col >> 3] >> (7 - (col & 7))) & 1) * 255 : line[col];
                    if (coverage > 0)
                        fn(context, left + static_cast<int>(col), top + static_cast<int>(row), coverage);
                }
            }
        }
        pen += slot->advance.x;
    }
}
