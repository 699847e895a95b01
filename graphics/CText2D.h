// The text object: a font and a style that paint formatted strings into 32-bit pixels.
#pragma once

#include "graphics/CNode2D.h"
#include "graphics/GraphicsTypes.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

class CFontFace;

/// One cell of a bitmap font's glyph strip.
struct GlyphRecord {
    std::uint8_t character = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CText2D {
public:
    static constexpr int kTextBytes = 320;
    static constexpr int kFormatBytes = 2048;

    /// A TrueType text object: "FILE.TTF::Face" (file from disk or package, face by family
    /// name), or a face name looked up through fontconfig; null: "Arial".
    CText2D(const char* locator, int size);
    /// A bitmap font: a strip of equal cells, one per character of characters.
    CText2D(const char* picture, const char* password, const char* characters);
    ~CText2D();
    CText2D(const CText2D&) = delete;
    CText2D& operator=(const CText2D&) = delete;

    /// Fills m_textWidth and m_textHeight for the formatted string.
    void Measure(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void MeasureV(const char* format, va_list args);
    /// Paints into 32-bit ARGB pixels (pitch in bytes) at the rectangle's top-left, or fitted and
    /// word-wrapped into it; returns the painted rectangle (empty when nothing was painted).
    IntRect Paint(std::uint32_t* pixels, int width, int height, int pitch, const IntRect* rect,
                  const char* format, ...) __attribute__((format(printf, 7, 8)));
    IntRect PaintV(std::uint32_t* pixels, int width, int height, int pitch, const IntRect* rect,
                   const char* format, va_list args);

    /// Paints a TrueType string with its top-left at (x, y); used when painting into nodes.
    IntRect paintAt(std::uint32_t* pixels, int width, int height, int pitch, int x, int y, const char* text);

    bool isReady() const { return m_ready != 0; }
    const char* getFaceName() const { return m_faceName; }
    const char* getFontFile() const { return m_fontFile; }

    // Style fields (defaults as constructed); the game sets them before painting.
    std::int32_t m_spacing = 0;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    std::int32_t m_size = 0;
    std::int32_t m_reserved = 16;
    std::uint32_t m_fillColour = 0xFF000000;
    std::int32_t m_style = 0;              // 0 regular, 1 bold
    bool m_shadow = false;
    std::uint32_t m_shadowColour = 0xFF000000;
    std::int32_t m_shadowDx = 0, m_shadowDy = 0;
    std::int32_t m_alignment = 0;          // 0 near, 1 centre, 2 far
    bool m_alphaTarget = true;
    bool m_outline = false;
    std::uint32_t m_outlineColour = 0xFF000000;
    std::int32_t m_outlineDx = 0, m_outlineDy = 0;   // painted at most 2
    bool m_centreVertically = false, m_centre = false;
    bool m_gradient = false;
    std::uint32_t m_gradientFrom = 0xFF000000, m_gradientTo = 0xFF000000;
    std::int32_t m_gradientDirection = 0;  // 3 horizontal, 5 forward diagonal, 6 backward, else vertical
    bool m_textureFill = false;
    const char* m_textureImage = nullptr;
    bool m_smooth = true;
    std::int32_t m_kind = 0;               // 1 TrueType, 2 bitmap font
    std::int32_t m_textWidth = 0, m_textHeight = 0;
    std::int32_t m_ready = 0;
    std::int32_t m_lineHeight = 0;
    IntRect m_paintedRect;
    std::uint32_t m_spareColours[5] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    std::int32_t m_spareInts[5] = {};

private:
    void resetStyle();
    bool ensureFace();
    void measureBitmap(const char* text);
    /// Which of shadow and outline is painted first, under the other.
    enum class UnderLetters { ShadowFirst, OutlineFirst };
    IntRect paintTrueType(std::uint32_t* pixels, int width, int height, int pitch, int x, int y, const char* text,
                          UnderLetters order = UnderLetters::ShadowFirst);
    IntRect paintTrueTypeInRect(std::uint32_t* pixels, int width, int height, int pitch, const IntRect& rect, const char* text);
    IntRect paintBitmap(std::uint32_t* pixels, int width, int height, int pitch, const IntRect* rect, const char* text);
    const GlyphRecord* findGlyph(std::uint8_t character) const;

    char m_faceName[kTextBytes] = {};
    char m_fontFile[kTextBytes] = {};
    std::unique_ptr<CFontFace> m_face;     // loaded on first use
    int m_faceStyle = -1;                  // style the face was loaded for
    std::unique_ptr<CNode2D> m_glyphPicture;
    std::vector<GlyphRecord> m_glyphs;
    std::vector<std::uint32_t> m_glyphPixels;   // a copy of the strip, read while painting
    int m_glyphPitch = 0;                        // in pixels
};

/// Paints the formatted text into the node's picture, growing the size in steps of 2 up to a fit
/// width or height (-1: none); returns the painted rectangle.
IntRect PaintIntoNode(CText2D* text, CNode2D* node, int fitWidth, int fitHeight, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
/// As PaintIntoNode at the current size, without fitting.
IntRect PaintIntoNodeCentred(CText2D* text, CNode2D* node, const char* format, ...) __attribute__((format(printf, 3, 4)));
