// Text objects: TrueType painting through FreeType with shadow, outline and fills; bitmap fonts
// from a glyph strip; painting into image nodes.
#include "graphics/CText2D.h"

#include "graphics/CFontFace.h"
#include "media/PackageSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Measures formatted text and paints it into 32-bit pixels, either with a TrueType face or with
// glyphs cut from a picture strip. m_kind picks the path: 1 goes through ensureFace() and
// paintTrueType(), 2 through findGlyph() and paintBitmap(). Both end in blend(), one pixel at a
// time, clipped by Surface. Measuring leaves its result in m_textWidth and m_textHeight, which
// paintIntoNode() uses to size a node's picture before it locks and paints it. The face carries a
// current pixel size shared by all of these steps, so code that changes it has to set it back.
constexpr int kMaxOutline = 2;

// Shift 24 reads alpha, 16 red, 8 green and 0 blue.
std::uint8_t channel(std::uint32_t argb, int shift) { return static_cast<std::uint8_t>((argb >> shift) & 0xFF); }

/// Source-over of a colour with coverage onto a non-premultiplied ARGB pixel.
void blend(std::uint32_t& dst, std::uint32_t colour, int coverage, bool withAlpha)
{
    // Coverage scales the colour's own alpha. Opaque white at coverage 128 over opaque black gives
    // sa 128, outA 255 and channels of 255 * 128 / 255 = 128.
    const int sa = channel(colour, 24) * coverage / 255;
    if (sa <= 0)
        return;
    // Without alpha the target counts as opaque and is written back with alpha 255. With alpha, a
    // fully transparent pixel has da 0, so its hidden colour does not tint the result.
    const int da = withAlpha ? channel(dst, 24) : 255;
    const int outA = sa + da * (255 - sa) / 255;
    auto mix = [&](int shift) {
        const int s = channel(colour, shift), d = channel(dst, shift);
        return outA == 0 ? 0 : (s * sa + d * da * (255 - sa) / 255) / outA;
    };
    dst = static_cast<std::uint32_t>(withAlpha ? outA : 255) << 24 | static_cast<std::uint32_t>(mix(16)) << 16
        | static_cast<std::uint32_t>(mix(8)) << 8 | static_cast<std::uint32_t>(mix(0));
}

std::uint32_t lerpColour(std::uint32_t a, std::uint32_t b, float t)
{
    // Gradient positions can fall outside 0 to 1 for pixels beyond the text bounds; unclamped, a
    // channel could overflow into its neighbour.
    t = std::clamp(t, 0.0f, 1.0f);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Adding 0.5 rounds to the nearest value: halfway from 0 to 255 is 127.5 and becomes 128.
        // Alpha is interpolated like the colours.
        const float v = channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t;
        out |= static_cast<std::uint32_t>(v + 0.5f) << shift;
    }
    return out;
}

/// The node's picture copied into pixels, ARGB row by row without padding; false (pixels
/// untouched) when it cannot be locked.
bool copyPicture(CNode2D& node, std::vector<std::uint32_t>& pixels)
{
    int pitch = 0;
    const std::uint32_t* locked = node.Lock(&pitch);
    if (locked == nullptr) {
        node.Unlock();
        return false;
    }
    const int width = node.m_pictureWidth, height = node.m_pictureHeight;
    // Rows are packed to width * 4 bytes while the locked picture advances by pitch bytes, which
    // may be more. Readers of the copy can therefore index with row * width + column.
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        std::memcpy(&pixels[static_cast<std::size_t>(row) * width],
                    reinterpret_cast<const std::uint8_t*>(locked) + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(width) * 4);
    node.Unlock();
    return true;
}

/// The lines of a text: split at '\n'.
template <typename Fn>
void forEachLine(const char* text, Fn&& fn)
{
    const char* start = text;
    for (const char* p = text;; ++p) {
        // The piece is handed over as pointer and length, without a terminator. An empty text
        // yields one empty line, and "a\n" yields "a" and an empty line.
        if (*p == '\n' || *p == '\0') {
            fn(start, static_cast<std::size_t>(p - start));
            if (*p == '\0')
                return;
            start = p + 1;
        }
    }
}

/// Word wrap into lines no wider than width.
std::vector<std::string> wrapText(const CFontFace& face, const char* text, int width)
{
    std::vector<std::string> lines;
    forEachLine(text, [&](const char* line, std::size_t length) {
        std::string current;
        std::size_t i = 0;
        // Running up to and including length makes an empty line pass through once, so blank lines
        // survive the wrap.
        while (i <= length) {
            std::size_t end = i;
            while (end < length && line[end] != ' ')
                ++end;
            const std::string word(line + i, end - i);
            const std::string candidate = current.empty() ? word : current + " " + word;
            // A break needs something already on the line, so a single word wider than the limit
            // stays whole on a line of its own. For "aa bb" the second round tests "aa bb" and, if
            // that is too wide, pushes "aa" and carries on with "bb".
            if (!current.empty() && face.lineWidth(candidate.c_str(), candidate.size()) > width) {
                lines.push_back(current);
                current = word;
            } else {
                current = candidate;
            }
            i = end + 1;
        }
        lines.push_back(current);
    });
    return lines;
}

} // namespace

CText2D::CText2D(const char* locator, int size)
{
    resetStyle();
    // TrueType text starts white, in place of the black set by resetStyle().
    m_fillColour = 0xFFFFFFFF;
    m_kind = 1;
    m_size = size;
    if (locator == nullptr) {
        std::snprintf(m_faceName, sizeof m_faceName, "Arial");
    } else {
        std::string lower(locator);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A locator such as "fonts/My.ttf::My Face" splits into the file "fonts/my.ttf" and the
        // face name "My Face", which keeps its case because it is taken from the original string.
        // Lowering works byte by byte, so positions agree in both strings. Without the separator
        // the whole lowered locator is the face name.
        const std::size_t at = lower.find(".ttf::");
        if (at != std::string::npos) {
            std::snprintf(m_faceName, sizeof m_faceName, "%s", locator + at + 6);
            std::snprintf(m_fontFile, sizeof m_fontFile, "%s", lower.substr(0, at + 4).c_str());
        } else {
            std::snprintf(m_faceName, sizeof m_faceName, "%s", lower.c_str());
        }
    }
    // Nothing has been loaded yet; the font is opened by ensureFace() on the first measuring or
    // painting.
    m_ready = 1;
}

CText2D::CText2D(const char* picture, const char* password, const char* characters)
{
    resetStyle();
    m_glyphPicture = std::make_unique<CNode2D>();
    if (picture == nullptr || characters == nullptr || !m_glyphPicture->SetImage(picture, password)) {
        m_ready = 0;
        return;
    }
    const int count = static_cast<int>(std::strlen(characters));
    CNode2D& strip = *m_glyphPicture;
    if (count == 0 || !copyPicture(strip, m_glyphPixels)) {
        m_ready = 0;
        return;
    }
    const int width = strip.m_pictureWidth, height = strip.m_pictureHeight;
    // Counted in pixels, unlike the byte pitch of the paint targets, because copyPicture() packs
    // the rows.
    m_glyphPitch = width;
    const bool alpha = strip.m_useAlpha;
    // With alpha a pixel is empty at alpha 0; without it, magenta is empty too.
    auto empty = [&](std::uint32_t p) { return alpha ? (p >> 24) < 1 : (p & 0x00FFFFFF) == 0x00FF00FF || (p >> 24) == 0; };
    // The characters are stacked from top to bottom in cells of equal height: a strip 160 high
    // with 10 characters has cells of 16, and the third glyph takes rows 32 to 47. Rows left over
    // by the division are not used.
    const int cell = height / count;
    for (int i = 0; i < count; ++i) {
        const int top = i * cell;
        // The glyph is as wide as its last column holding a visible pixel, found by walking in
        // from the right edge. A blank cell ends at width 0; empty columns on the left are kept.
        int glyphWidth = width;
        while (glyphWidth > 0) {
            bool columnEmpty = true;
            for (int row = top; row < top + cell && columnEmpty; ++row)
                columnEmpty = empty(m_glyphPixels[static_cast<std::size_t>(row) * width + glyphWidth - 1]);
            if (!columnEmpty)
                break;
            --glyphWidth;
        }
        m_glyphs.push_back({static_cast<std::uint8_t>(characters[i]), 0, top, glyphWidth, top + cell});
        m_lineHeight = std::max(m_lineHeight, cell);
    }
    m_kind = 2;
    m_ready = 1;
}

CText2D::~CText2D() = default;

// Shadow and outline are switched off here, but their offsets and colours keep their values.
void CText2D::resetStyle()
{
    m_spacing = 0;
    m_scaleX = m_scaleY = 1.0f;
    m_fillColour = 0xFF000000;
    m_style = 0;
    m_shadow = false;
    m_outline = false;
    m_gradient = false;
    m_textureFill = false;
    m_alignment = 0;
    m_smooth = true;
}

bool CText2D::ensureFace()
{
    if (m_kind != 1 || !m_ready)
        return false;
    // The face is loaded on first use and again when the style changes, since bold or regular is
    // chosen at load time.
    if (!m_face || m_faceStyle != m_style) {
        auto face = std::make_unique<CFontFace>();
        if (!face->load(m_fontFile, m_faceName, m_style == 1, GetPackagePassword())) {
            // A font file that cannot be loaded leaves the default family.
            if (m_fontFile[0] == '\0' || !face->load("", "Arial", m_style == 1, nullptr))
                return false;
        }
        // Replaced only after a successful load. The default family is recorded under the current
        // style as well, so a font file that failed is not tried again at each call.
        m_face = std::move(face);
        m_faceStyle = m_style;
    }
    // Set at each call, because m_size may have changed since the last one.
    return m_face->setPixelSize(m_size);
}

const GlyphRecord* CText2D::findGlyph(std::uint8_t character) const
{
    // The first match wins, so a character listed twice in the strip uses its first cell.
    for (const GlyphRecord& g : m_glyphs)
        if (g.character == character)
            return &g;
    return nullptr;
}

void CText2D::Measure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MeasureV(format, args);
    va_end(args);
}

void CText2D::MeasureV(const char* format, va_list args)
{
    char text[kFormatBytes];
    // Longer results are cut to kFormatBytes - 1 characters, and a null format counts as empty
    // text.
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    // Cleared first, so a font that fails to load measures as 0 by 0, which paintIntoNode() takes
    // as nothing to paint.
    m_textWidth = 0;
    m_textHeight = 0;
    if (m_kind == 2) {
        measureBitmap(text);
        return;
    }
    if (!ensureFace())
        return;
    int lines = 0, width = 0;
    forEachLine(text, [&](const char* line, std::size_t length) {
        width = std::max(width, m_face->lineWidth(line, length));
        ++lines;
    });
    // Checked separately because forEachLine() reports one line even for an empty text, which
    // would give it a height.
    if (text[0] == '\0')
        return;
    m_textWidth = width;
    m_textHeight = lines * m_face->lineHeight();
    if (m_shadow) {
        m_textWidth += 2 * std::abs(m_shadowDx);
        m_textHeight += 2 * std::abs(m_shadowDy);
    }
    if (m_outline) {
        m_textWidth += 2 * std::abs(m_outlineDx);
        m_textHeight += 2 * std::abs(m_outlineDy);
    }
}

void CText2D::measureBitmap(const char* text)
{
    if (!m_ready || text[0] == '\0')
        return;
    float width = 0.0f;
    int tallest = 0, lastWidth = 0;
    for (const char* p = text; *p; ++p) {
        if (const GlyphRecord* g = findGlyph(static_cast<std::uint8_t>(*p))) {
            width += static_cast<float>(g->right - g->left + m_spacing) * m_scaleX;
            tallest = std::max(tallest, g->bottom - g->top);
            lastWidth = g->right - g->left;
        } else {
            // A character missing from the strip, often the space, advances by half the last glyph
            // found plus the spacing; lastWidth stays as it was, so several in a row advance
            // equally.
            width += static_cast<float>(lastWidth / 2 + m_spacing);
        }
    }
    // The spacing after the last character is taken off again: two glyphs 10 wide with spacing 2
    // at scale 1 give 24 + 1 - 2 = 23.
    m_textWidth = static_cast<int>(width) + 1 - m_spacing;
    m_textHeight = tallest + 1;
}

IntRect CText2D::Paint(std::uint32_t* pixels, int width, int height, int pitch, const IntRect* rect, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const IntRect painted = PaintV(pixels, width, height, pitch, rect, format, args);
    va_end(args);
    return painted;
}

IntRect CText2D::PaintV(std::uint32_t* pixels, int width, int height, int pitch, const IntRect* rect, const char* format, va_list args)
{
    char text[kFormatBytes];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    // Reset before the early exits, so a call that paints nothing does not leave the previous
    // rectangle behind.
    m_paintedRect = {};
    if (pixels == nullptr || text[0] == '\0')
        return m_paintedRect;
    // Bitmap fonts branch off before ensureFace(), which refuses them.
    if (m_kind == 2)
        return m_paintedRect = paintBitmap(pixels, width, height, pitch, rect, text);
    if (!ensureFace())
        return m_paintedRect;
    // A rectangle asks for wrapping and shrinking; without one the text starts at (0, 0) in its
    // set size and breaks only at '\n'.
    if (rect)
        return m_paintedRect = paintTrueTypeInRect(pixels, width, height, pitch, *rect, text);
    return m_paintedRect = paintTrueType(pixels, width, height, pitch, 0, 0, text);
}

namespace {

/// The drawing surface over a caller's pixels.
struct Surface {
    std::uint32_t* pixels;
    // Width and height are in pixels, pitch is in bytes.
    int width, height, pitch;
    bool alpha;

    std::uint32_t* at(int x, int y) const
    {
        // This is the clipping for both font kinds: text may start or end outside the target, and
        // callers skip a null pixel.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return nullptr;
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch) + x;
    }
};

} // namespace

// The string drawn at (x, y): shadow and outline at its eight offsets in the given order, then
// the fill.
IntRect CText2D::paintTrueType(std::uint32_t* pixels, int width, int height, int pitch, int x, int y, const char* text,
                               UnderLetters order)
{
    // The face must be loaded and set to the wanted size before this point, since nothing here
    // calls ensureFace().
    const Surface surface{pixels, width, height, pitch, m_alphaTarget};
    // The sign of an outline offset does not matter, as both directions are painted; larger
    // offsets are cut to kMaxOutline.
    const int ox = std::min(std::abs(m_outlineDx), kMaxOutline), oy = std::min(std::abs(m_outlineDy), kMaxOutline);
    const int lineHeight = m_face->lineHeight();
    int textWidth = 0, lines = 0;
    forEachLine(text, [&](const char* line, std::size_t length) {
        textWidth = std::max(textWidth, m_face->lineWidth(line, length));
        ++lines;
    });
    // Covers the lines of letters only, without shadow or outline, and is not clipped to the
    // target.
    const IntRect bounds{x, y, x + textWidth, y + lines * lineHeight};
    // The fill image, when asked for, as a pixel copy read per covered pixel.
    std::vector<std::uint32_t> fillPixels;
    int fillWidth = 0, fillHeight = 0;
    // The image is loaded anew for each painting. If that fails, fillPixels stays empty and the
    // fill falls back to gradient or plain colour.
    if (m_textureFill && m_textureImage) {
        CNode2D fillImage;
        if (fillImage.SetImage(m_textureImage, GetPackagePassword()) && copyPicture(fillImage, fillPixels)) {
            fillWidth = fillImage.m_pictureWidth;
            fillHeight = fillImage.m_pictureHeight;
        }
    }
    auto fillAt = [&](int px, int py) -> std::uint32_t {
        // The image is tiled from the corner of the bounds. The second modulo brings pixels left
        // of or above it back into range: -3 in an image 8 wide gives -3, then 5.
        if (!fillPixels.empty())
            return fillPixels[static_cast<std::size_t>(((py - bounds.top) % fillHeight + fillHeight) % fillHeight) * fillWidth
                              + ((px - bounds.left) % fillWidth + fillWidth) % fillWidth];
        if (!m_gradient)
            return m_fillColour;
        // At least 1, so a text without width does not divide by zero.
        const float w = std::max(1, bounds.width()), h = std::max(1, bounds.height());
        const float u = (px - bounds.left) / w, v = (py - bounds.top) / h;
        // Direction 3 runs left to right, 5 from the top left corner to the bottom right, 6 from
        // the top right to the bottom left, and other values top to bottom. For 6 the top right
        // has u 1 and v 0, giving 0, the start colour.
        switch (m_gradientDirection) {
        case 3: return lerpColour(m_gradientFrom, m_gradientTo, u);
        case 5: return lerpColour(m_gradientFrom, m_gradientTo, (u + v) / 2.0f);
        case 6: return lerpColour(m_gradientFrom, m_gradientTo, (1.0f - u + v) / 2.0f);
        default: return lerpColour(m_gradientFrom, m_gradientTo, v);
        }
    };
    auto drawAll = [&](int dx, int dy, auto colourAt) {
        int lineY = y + dy;
        forEachLine(text, [&](const char* line, std::size_t length) {
            int lineX = x + dx;
            const int w = m_face->lineWidth(line, length);
            // Lines are aligned within the widest line, not within the target: a line of 60 in a
            // text of 100 moves by 20 when centred and by 40 when set right.
            if (m_alignment == 1)
                lineX += (textWidth - w) / 2;
            else if (m_alignment == 2)
                lineX += textWidth - w;
            m_face->drawLine(line, length, lineX, lineY, m_smooth, [&](int px, int py, int coverage) {
                if (std::uint32_t* p = surface.at(px, py))
                    blend(*p, colourAt(px, py), coverage, surface.alpha);
            });
            lineY += lineHeight;
        });
    };
    auto drawShadow = [&] {
        // The shadow keeps the sign of its offsets, so it can fall to any side.
        if (m_shadow)
            drawAll(m_shadowDx, m_shadowDy, [&](int, int) { return m_shadowColour; });
    };
    auto drawOutline = [&] {
        if (!m_outline || (ox == 0 && oy == 0))
            return;
        const int offsets[8][2] = {{-ox, -oy}, {0, -oy}, {ox, -oy}, {-ox, 0}, {ox, 0}, {-ox, oy}, {0, oy}, {ox, oy}};
        for (const auto& o : offsets)
            drawAll(o[0], o[1], [&](int, int) { return m_outlineColour; });
    };
    if (order == UnderLetters::ShadowFirst) {
        drawShadow();
        drawOutline();
    } else {
        drawOutline();
        drawShadow();
    }
    // The fill goes on last so that the letters cover the parts of shadow and outline beneath
    // them.
    drawAll(0, 0, fillAt);
    return bounds;
}

// Laid out in the rectangle: the size falls one pixel at a time until the wrapped text fits;
// the outline is painted before the shadow here.
IntRect CText2D::paintTrueTypeInRect(std::uint32_t* pixels, int width, int height, int pitch, const IntRect& rect, const char* text)
{
    // Size and alignment are changed for this painting and put back before returning.
    const int savedSize = m_size;
    const int shadowW = m_shadow ? std::abs(m_shadowDx) : 0, shadowH = m_shadow ? std::abs(m_shadowDy) : 0;
    std::vector<std::string> lines;
    int size = m_size, textWidth = 0, textHeight = 0;
    for (int step = 0; step < 1024; ++step) {
        m_face->setPixelSize(size);
        // Wrapping is redone for each size, because smaller letters may fit more words on a line.
        // The shadow's width is held back from the limit.
        lines = wrapText(*m_face, text, rect.width() - shadowW);
        textWidth = 0;
        for (const std::string& line : lines)
            textWidth = std::max(textWidth, m_face->lineWidth(line.c_str(), line.size()));
        textHeight = static_cast<int>(lines.size()) * m_face->lineHeight();
        // Three lines of 24 need 72 pixels, so in a rectangle 60 high the next smaller size is
        // tried. At size 2 the search ends even if the text still does not fit, and it is then
        // painted past the rectangle.
        if ((textWidth + shadowW <= rect.width() && textHeight + shadowH <= rect.height()) || size <= 2)
            break;
        --size;
    }
    // Joined with '\n' so that paintTrueType() breaks the lines exactly where the wrap did.
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i ? "\n" : "") + lines[i];
    int x = rect.left, y = rect.top;
    if (m_centre)
        x += (rect.width() - textWidth) / 2;
    if (m_centreVertically)
        y += (rect.height() - textHeight) / 2;
    const int savedAlignment = m_alignment;
    // Centring the block alone would leave its shorter lines flush left, so they are centred
    // within it too.
    if (m_centre)
        m_alignment = 1;
    m_size = size;
    const IntRect painted = paintTrueType(pixels, width, height, pitch, x, y, joined.c_str(), UnderLetters::OutlineFirst);
    m_alignment = savedAlignment;
    m_size = savedSize;
    // The search left the face at the reduced size.
    m_face->setPixelSize(m_size);
    return painted;
}

IntRect CText2D::paintBitmap(std::uint32_t* pixels, int width, int height, int pitch, const IntRect* rect, const char* text)
{
    if (!m_ready)
        return {};
    const Surface surface{pixels, width, height, pitch, m_alphaTarget};
    const int left = rect ? rect->left : 0, right = rect ? rect->right : width;
    const int bottom = rect ? rect->bottom : height;
    // Kept as a float so that fractions of scaled advances add up instead of being lost at each
    // glyph.
    float x = static_cast<float>(left);
    int y = rect ? rect->top : 0;
    int lastWidth = 0;
    IntRect painted{left, y, left, y};
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        const GlyphRecord* g = findGlyph(c);
        // With a rectangle, a word that would cross the right edge starts a new line.
        if (rect && c == ' ') {
            float wordWidth = 0.0f;
            // Looks ahead over the next word only. At x 80 with a right edge of 100, three glyphs
            // of 8 reach 104, so the word moves to the next line and the space is dropped.
            for (std::size_t j = i + 1; j < length && text[j] != ' '; ++j)
                if (const GlyphRecord* w = findGlyph(static_cast<std::uint8_t>(text[j])))
                    wordWidth += (w->right - w->left + m_spacing) * m_scaleX;
            if (x + wordWidth > right) {
                x = static_cast<float>(left);
                y += m_lineHeight;
                // Painting stops when the next line would not fit entirely; the first line is not
                // tested.
                if (y + m_lineHeight > bottom)
                    break;
                continue;
            }
        }
        if (g == nullptr) {
            x += static_cast<float>(lastWidth / 2 + m_spacing);
            continue;
        }
        const int gw = g->right - g->left, gh = g->bottom - g->top;
        // A scale that rounds the size down to 0 skips the loops below, so they never divide by a
        // zero scale.
        const int dw = static_cast<int>(gw * m_scaleX), dh = static_cast<int>(gh * m_scaleY);
        for (int dy = 0; dy < dh; ++dy)
            for (int dx = 0; dx < dw; ++dx) {
                // Nearest pixel sampling: at scale 2 the target column 5 reads source column 2.
                const int sx = g->left + static_cast<int>(dx / m_scaleX), sy = g->top + static_cast<int>(dy / m_scaleY);
                const std::uint32_t p = m_glyphPixels[static_cast<std::size_t>(sy) * m_glyphPitch + sx];
                const bool keyed = !m_glyphPicture->m_useAlpha && (p & 0x00FFFFFF) == 0x00FF00FF;
                if (keyed)
                    continue;
                // Pixels from a strip without alpha are made opaque, so what is not magenta
                // replaces the target; with alpha the glyph's own alpha blends it in.
                if (std::uint32_t* d = surface.at(static_cast<int>(x) + dx, y + dy))
                    blend(*d, m_glyphPicture->m_useAlpha ? p : (p | 0xFF000000), 255, surface.alpha);
            }
        // Grows with each glyph drawn, including parts that were clipped at the edge of the
        // target.
        painted.right = std::max(painted.right, static_cast<int>(x) + dw);
        painted.bottom = std::max(painted.bottom, y + dh);
        x += (gw + m_spacing) * m_scaleX;
        lastWidth = gw;
    }
    return painted;
}

namespace {

IntRect paintIntoNode(CText2D* text, CNode2D* node, bool fit, int fitWidth, int fitHeight, const char* format, va_list args)
{
    if (text == nullptr || node == nullptr)
        return {};
    char formatted[CText2D::kFormatBytes];
    // Formatted once; the later calls pass the result through "%s", so a percent sign in it is not
    // read as a format again.
    std::vsnprintf(formatted, sizeof formatted, format ? format : "", args);
    const int savedSize = text->m_size;
    if (!fit || (fitWidth == -1 && fitHeight == -1)) {
        text->Measure("%s", formatted);
    } else {
        // Tries sizes 2, 4, 6 and so on until a limited side reaches its bound or the size reaches
        // 256; -1 leaves a side unlimited.
        text->m_size = 0;
        do {
            text->m_size += 2;
            text->Measure("%s", formatted);
        } while ((fitWidth == -1 || text->m_textWidth < fitWidth) && (fitHeight == -1 || text->m_textHeight < fitHeight)
                 && text->m_size < 256);
        // An exact hit is kept, an overshoot goes back one step. For a width limit of 100, 96 at
        // size 20 and 104 at size 22 end at size 20, measured again so that the stored extent
        // matches.
        if ((fitWidth != -1 && text->m_textWidth > fitWidth) || (fitHeight != -1 && text->m_textHeight > fitHeight)) {
            text->m_size -= 2;
            text->Measure("%s", formatted);
        }
    }
    // With nothing to paint the node keeps its present picture.
    if (text->m_textWidth <= 0 || text->m_textHeight <= 0) {
        text->m_size = savedSize;
        return {};
    }
    // A cleared, unturned picture with alpha, of the text's size plus one.
    node->ResizeBlank(text->m_textWidth + 1, text->m_textHeight + 1);
    int pitch = 0;
    std::uint32_t* pixels = node->Lock(&pitch);
    if (pixels == nullptr) {
        text->m_size = savedSize;
        return {};
    }
    // Zero when the picture has exactly the size asked for; in a larger one the text is centred.
    const IntRect at{(node->m_pictureWidth - text->m_textWidth - 1) / 2, (node->m_pictureHeight - text->m_textHeight - 1) / 2, 0, 0};
    // Shadow and outline spread to the left and above, so the letters start inside them.
    int x = at.left, y = at.top;
    if (text->m_outline) {
        x += std::abs(text->m_outlineDx);
        y += std::abs(text->m_outlineDy);
    }
    if (text->m_shadow) {
        x += std::abs(text->m_shadowDx);
        y += std::abs(text->m_shadowDy);
    }
    IntRect painted;
    if (text->m_kind == 2) {
        const IntRect whole{x, y, node->m_pictureWidth, node->m_pictureHeight};
        painted = text->Paint(pixels, node->m_pictureWidth, node->m_pictureHeight, pitch, &whole, "%s", formatted);
    } else {
        // Paint() would either start at the corner or wrap and shrink within a rectangle, so the
        // start position goes through paintAt().
        painted = text->paintAt(pixels, node->m_pictureWidth, node->m_pictureHeight, pitch, x, y, formatted);
    }
    node->Unlock();
    // Restored only now, because paintAt() sets the face from m_size and needs the fitted value.
    text->m_size = savedSize;
    return painted;
}

} // namespace

IntRect CText2D::paintAt(std::uint32_t* pixels, int width, int height, int pitch, int x, int y, const char* text)
{
    m_paintedRect = {};
    if (pixels == nullptr || text[0] == '\0' || !ensureFace())
        return m_paintedRect;
    return m_paintedRect = paintTrueType(pixels, width, height, pitch, x, y, text);
}

IntRect PaintIntoNode(CText2D* text, CNode2D* node, int fitWidth, int fitHeight, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A limit of -1 leaves that side free; with both at -1 the text keeps its own size.
    const IntRect painted = paintIntoNode(text, node, true, fitWidth, fitHeight, format, args);
    va_end(args);
    return painted;
}

IntRect PaintIntoNodeCentred(CText2D* text, CNode2D* node, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const IntRect painted = paintIntoNode(text, node, false, -1, -1, format, args);
    va_end(args);
    return painted;
}
