// A FreeType face loaded from a font file on disk, a package member or a fontconfig match.
#pragma once

#include "media/MediaBytes.h"

#include <cstddef>
#include <string>

struct FT_FaceRec_;

class CFontFace {
public:
    ~CFontFace();

    /// The face of that family in the font file (first face when none matches); fontFile empty:
    /// the system face fontconfig gives for family ("Arial" is Liberation Sans). Bold selects a
    /// bold face, or emboldens the regular one.
    bool load(const std::string& fontFile, const std::string& family, bool bold, const char* password);
    bool setPixelSize(int size);

    /// Width of one line and the line height at the current size.
    int lineWidth(const char* text, std::size_t length) const;
    int lineHeight() const;
    int ascender() const;

    /// Calls plot(x, y, coverage 0..255) for every covered pixel of one line drawn with its
    /// top-left at (x, y).
    template <typename Plot>
    void drawLine(const char* text, std::size_t length, int x, int y, bool smooth, Plot&& plot) const;

private:
    using Coverage = void (*)(void* context, int x, int y, int coverage);
    void drawLineRaw(const char* text, std::size_t length, int x, int y, bool smooth, Coverage fn, void* context) const;

    FT_FaceRec_* m_face = nullptr;
    MediaBytes m_bytes;   // FreeType reads the font from here for the face's lifetime
    bool m_embolden = false;
};

template <typename Plot>
void CFontFace::drawLine(const char* text, std::size_t length, int x, int y, bool smooth, Plot&& plot) const
{
    drawLineRaw(text, length, x, y, smooth,
                [](void* context, int px, int py, int coverage) { (*static_cast<Plot*>(context))(px, py, coverage); },
                &plot);
}
