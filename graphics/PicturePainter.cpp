// The picture painter: inverse-mapped nearest-pixel painting with source-over blending.
#include "graphics/PicturePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Paints by walking the destination pixels and asking for each which source pixel lands there, so
// scaling and turning leave no holes. paint first settles both rectangles and the placement, then
// turns the destination if asked, bounds the area to visit and maps each pixel centre back into
// the source. A source pixel then passes the colour key, gamma and opacity in that order before it
// is blended. The settings are members of one shared painter and stay set between calls, so each
// user has to set those it relies on.
constexpr float kRadiansPerDegree = 0.0174532925f;
constexpr std::uint32_t kMagenta = 0x00FF00FF;

const std::uint32_t& pixelAt(const std::uint32_t* base, int pitch, int x, int y)
{
    // The pitch is in bytes while x counts pixels, hence the byte pointer and the factor 4.
    return *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(base) + static_cast<std::ptrdiff_t>(y) * pitch + x * 4);
}

/// Where a pixel of a picture turned and flipped by code (the eight rotate-flip kinds) comes
/// from in the unturned picture of width w and height h.
void unturn(int code, int x, int y, int w, int h, int& sx, int& sy)
{
    const bool flip = code >= 4;
    const int turns = code & 3;
    // Turned size: odd turns exchange width and height.
    const int tw = (turns & 1) ? h : w;
    // The flip is undone first, in turned coordinates, and only then the turn. For a picture 4
    // wide and 2 high, code 1 takes turned pixel (0, 0) from (0, 1); code 5 first mirrors x to 1
    // and takes it from (0, 0).
    if (flip)
        x = tw - 1 - x;
    switch (turns) {
    case 0: sx = x; sy = y; break;
    case 1: sx = y; sy = h - 1 - x; break;          // 90 degrees clockwise
    case 2: sx = w - 1 - x; sy = h - 1 - y; break;
    default: sx = w - 1 - y; sy = x; break;          // 270 degrees
    }
}

std::uint8_t gammaOf(std::uint8_t c, float gamma)
{
    // Gamma above 1 darkens: 128 with gamma 2 becomes 64. Adding 0.5 rounds to nearest, and the
    // clamp keeps the cast in range.
    return static_cast<std::uint8_t>(std::clamp(255.0f * std::pow(c / 255.0f, gamma) + 0.5f, 0.0f, 255.0f));
}

void blendOver(std::uint32_t& dst, std::uint32_t src)
{
    const int sa = static_cast<int>(src >> 24);
    if (sa == 0)
        return;
    if (sa == 255) {
        dst = src;
        return;
    }
    const int da = static_cast<int>(dst >> 24);
    // Colours are not premultiplied, so each channel is weighted by its alpha and divided by the
    // resulting alpha. Source alpha 128 over an opaque pixel gives alpha 255; a channel of 200
    // over 100 then becomes 38300 / 255 = 150.
    const int outA = sa + da * (255 - sa) / 255;
    std::uint32_t out = static_cast<std::uint32_t>(outA) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>((src >> shift) & 0xFF), d = static_cast<int>((dst >> shift) & 0xFF);
        const int v = outA == 0 ? 0 : (s * sa + d * da * (255 - sa) / 255) / outA;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    dst = out;
}

/// Turns or flips the destination in place; codes that change the size need a square picture.
bool turnInPlace(std::uint32_t* pixels, int w, int h, int pitch, int code)
{
    if (code == 0)
        return true;
    if ((code & 1) && w != h)
        return false;
    // Reading from a copy is needed because the loop overwrites pixels that later positions still
    // have to read. The copy is packed, without the picture's pitch.
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            copy[static_cast<std::size_t>(y) * w + x] = pixelAt(pixels, pitch, x, y);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = 0, sy = 0;
            unturn(code, x, y, w, h, sx, sy);
            const_cast<std::uint32_t&>(pixelAt(pixels, pitch, x, y)) = copy[static_cast<std::size_t>(sy) * w + sx];
        }
    return true;
}

} // namespace

PicturePainter& PicturePainter::get()
{
    static PicturePainter painter;
    return painter;
}

bool PicturePainter::paint(const std::uint32_t* source, int sourceWidth, int sourceHeight, int sourcePitch, const IntRect* sourceRect,
                           std::uint32_t* destination, int destinationWidth, int destinationHeight, int destinationPitch,
                           const IntRect* destinationRect)
{
    if (source == nullptr || destination == nullptr)
        return false;
    const bool sourceTurned = (m_sourceRotateFlip & 1) != 0;
    // A source rectangle is measured in the turned source, so an odd turn exchanges the limits it
    // is checked against.
    const int turnedW = sourceTurned ? sourceHeight : sourceWidth, turnedH = sourceTurned ? sourceWidth : sourceHeight;
    IntRect src = sourceRect ? *sourceRect : IntRect{0, 0, turnedW, turnedH};
    IntRect dst = destinationRect ? *destinationRect : IntRect{0, 0, destinationWidth, destinationHeight};
    // The marker -1 works only in a rectangle the caller passed: left 10 with a source 64 wide
    // gives right 74.
    if (destinationRect && dst.right == -1)
        dst.right = dst.left + src.width();
    if (destinationRect && dst.bottom == -1)
        dst.bottom = dst.top + src.height();
    const int w = dst.width(), h = dst.height();
    // The size is kept and only the position moves. With placement 0, the rectangle (100, 100,
    // 140, 120) becomes (80, 90, 120, 110), centred on its former corner.
    int moveX = 0, moveY = 0;
    switch (m_placement) {
    case 0: moveX = -(w / 2); moveY = -(h / 2); break;
    case 2: moveX = w; moveY = h; break;
    case 3: moveY = h; break;
    case 4: moveX = w; break;
    default: break;
    }
    dst = {dst.left + moveX, dst.top + moveY, dst.right + moveX, dst.bottom + moveY};
    // Tested before the empty-rectangle check, so these modes return false whatever the rectangles
    // are.
    if (m_mode == 1 || m_mode == 2)
        return false;
    if (m_mode != 0)
        return true;
    // Nothing to paint counts as success. This also keeps the scale divisions below from dividing
    // by zero.
    if (w <= 0 || h <= 0 || src.width() <= 0 || src.height() <= 0)
        return true;
    // The turn stays in the destination's pixels, and each paint with this setting turns them
    // again. The destination rectangle therefore applies to the turned picture.
    if (!turnInPlace(destination, destinationWidth, destinationHeight, destinationPitch, m_destinationRotateFlip))
        return false;

    // Bounds of the turned destination rectangle, clipped to the picture.
    const float a = m_angle * kRadiansPerDegree, cosA = std::cos(a), sinA = std::sin(a);
    float minX = static_cast<float>(dst.left), maxX = static_cast<float>(dst.right);
    float minY = static_cast<float>(dst.top), maxY = static_cast<float>(dst.bottom);
    if (m_angle != 0.0f) {
        const float xs[4] = {static_cast<float>(dst.left), static_cast<float>(dst.right), static_cast<float>(dst.right), static_cast<float>(dst.left)};
        const float ys[4] = {static_cast<float>(dst.top), static_cast<float>(dst.top), static_cast<float>(dst.bottom), static_cast<float>(dst.bottom)};
        // Starts inside out so that the first corner sets all four bounds.
        minX = minY = 1e30f;
        maxX = maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float dx = xs[i] - m_pivotX, dy = ys[i] - m_pivotY;
            // With y pointing down, a positive angle turns clockwise.
            const float x = m_pivotX + dx * cosA - dy * sinA, y = m_pivotY + dx * sinA + dy * cosA;
            minX = std::min(minX, x); maxX = std::max(maxX, x);
            minY = std::min(minY, y); maxY = std::max(maxY, y);
        }
    }
    // Rounded outwards so that partly covered edge pixels are visited; the test inside the loop
    // drops those whose centre is outside. A rectangle wholly off the picture leaves the loops
    // empty.
    const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(destinationWidth, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(destinationHeight, static_cast<int>(std::ceil(maxY)));
    const float scaleX = static_cast<float>(src.width()) / w, scaleY = static_cast<float>(src.height()) / h;
    // Because 0 means unset, it paints at full strength; a negative value clamps to 0 and paints
    // nothing.
    const float opacity = m_opacity != 0.0f ? std::clamp(m_opacity, 0.0f, 1.0f) : 1.0f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Back through the turn to the unturned destination rectangle, then into the source.
            float ux = x + 0.5f, uy = y + 0.5f;
            if (m_angle != 0.0f) {
                // The opposite rotation to the one used for the bounds, by the same angle about
                // the same pivot.
                const float dx = ux - m_pivotX, dy = uy - m_pivotY;
                ux = m_pivotX + dx * cosA + dy * sinA;
                uy = m_pivotY - dx * sinA + dy * cosA;
            }
            if (ux < dst.left || ux >= dst.right || uy < dst.top || uy >= dst.bottom)
                continue;
            // Sampling at the pixel centre spreads source pixels evenly. With 10 source columns
            // over 20, the centre 3.5 from the left edge gives 1.75, so column 1.
            const int tx = src.left + static_cast<int>((ux - dst.left) * scaleX);
            const int ty = src.top + static_cast<int>((uy - dst.top) * scaleY);
            // A source rectangle may reach beyond the picture; that part leaves the destination as
            // it was.
            if (tx < 0 || ty < 0 || tx >= turnedW || ty >= turnedH)
                continue;
            int sx = tx, sy = ty;
            unturn(m_sourceRotateFlip, tx, ty, sourceWidth, sourceHeight, sx, sy);
            std::uint32_t p = pixelAt(source, sourcePitch, sx, sy);
            // Compared before gamma, which could change the key colour, and without the alpha
            // byte. Pixels that pass are still blended by their alpha, even with m_useAlpha clear.
            if (!m_useAlpha && (p & 0x00FFFFFF) == kMagenta)
                continue;
            if (m_gamma != 0.0f)
                p = (p & 0xFF000000) | static_cast<std::uint32_t>(gammaOf(static_cast<std::uint8_t>(p >> 16), m_gamma)) << 16
                  | static_cast<std::uint32_t>(gammaOf(static_cast<std::uint8_t>(p >> 8), m_gamma)) << 8 | gammaOf(static_cast<std::uint8_t>(p), m_gamma);
            // Truncated, so alpha 200 at opacity 0.5 becomes 100.
            const auto alpha = static_cast<std::uint32_t>(static_cast<float>(p >> 24) * opacity);
            p = (p & 0x00FFFFFF) | alpha << 24;
            blendOver(const_cast<std::uint32_t&>(pixelAt(destination, destinationPitch, x, y)), p);
        }
    return true;
}
