// Pictures that hide what lies under them, and the visible bounds of a rectangle under them.
#include "graphics/HiddenArea.h"

#include "graphics/DamageRegion.h"

#include <algorithm>
#include <cmath>

namespace {

/// Screen pixels of slack around a picture's see-through part: the rounding of the texel
/// mapping stays inside it. (A quad with whole-pixel corners covers exactly its rectangle's
/// pixels, its edges included.)
constexpr int kPixelMargin = 2;

struct Run {
    int begin = 0, end = 0;
};

bool isWhole(float value)
{
    return value == std::floor(value) && std::fabs(value) < 1.0e7f;
}

/// The see-through texel columns of every row, not yet widened.
void readRows(const std::uint32_t* pixels, int width, int height, int rowPixels, std::vector<std::int32_t>& begin,
              std::vector<std::int32_t>& end)
{
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * rowPixels;
        int first = 0;
        while (first < width && (row[first] >> 24) == 0xFFu)
            ++first;
        int last = width;
        while (last > first && (row[last - 1] >> 24) == 0xFFu)
            --last;
        begin[y] = first;
        end[y] = last;
    }
}

/// Screen columns of row y that the quad hides: its rectangle inside the margin, less the
/// columns that may show its see-through texels. At most two runs; returns their count.
int hiddenRuns(const HidingQuad& q, int y, Run (&runs)[2])
{
    const IntRect& r = q.rect;
    if (y < r.top || y >= r.bottom)
        return 0;
    const int inner = r.left, outer = r.right;
    const float texelRow = q.texelTop + (static_cast<float>(y - r.top) + 0.5f) * q.texelsPerPixelY;
    const int row = static_cast<int>(std::floor(texelRow));
    if (row < 0 || row >= q.rows->height)
        return 0;
    const int begin = q.rows->begin[row], end = q.rows->end[row];
    if (begin >= end) {
        runs[0] = {inner, outer};
        return 1;
    }
    const auto toScreen = [&](int texelColumn) {
        return static_cast<float>(r.left) + (static_cast<float>(texelColumn) - q.texelLeft) / q.texelsPerPixelX - 0.5f;
    };
    const int showFrom = static_cast<int>(std::floor(toScreen(begin))) - kPixelMargin;
    const int showTo = static_cast<int>(std::ceil(toScreen(end))) + kPixelMargin;
    int count = 0;
    if (std::min(showFrom, outer) > inner)
        runs[count++] = {inner, std::min(showFrom, outer)};
    if (std::max(showTo, inner) < outer)
        runs[count++] = {std::max(showTo, inner), outer};
    return count;
}

} // namespace

SeeThroughRows readSeeThrough(const std::uint32_t* pixels, int width, int height, int rowPixels)
{
    SeeThroughRows rows;
    rows.width = width;
    rows.height = height;
    std::vector<std::int32_t> begin(static_cast<std::size_t>(height)), end(static_cast<std::size_t>(height));
    readRows(pixels, width, height, rowPixels, begin, end);
    rows.begin.assign(static_cast<std::size_t>(height), width);
    rows.end.assign(static_cast<std::size_t>(height), 0);
    // Filtering at an edge may reach round to the far one: rows wrap, and a row see-through
    // near either edge is taken as see-through all along.
    constexpr int m = SeeThroughRows::kMargin;
    for (int y = 0; y < height; ++y) {
        for (int step = -m; step <= m; ++step) {
            const int near = ((y + step) % height + height) % height;
            if (begin[near] >= end[near])
                continue;
            const bool nearEdge = begin[near] < m || end[near] > width - m;
            rows.begin[y] = std::min(rows.begin[y], nearEdge ? 0 : begin[near] - m);
            rows.end[y] = std::max(rows.end[y], nearEdge ? width : end[near] + m);
        }
    }
    return rows;
}

bool HidingQuad::operator==(const HidingQuad& other) const
{
    return rect == other.rect && texelLeft == other.texelLeft && texelTop == other.texelTop &&
           texelsPerPixelX == other.texelsPerPixelX && texelsPerPixelY == other.texelsPerPixelY && rows == other.rows;
}

// The corners as a node draws an unturned picture: top-left, top-right, bottom-right,
// bottom-left, the texture's coordinates following the same rectangle.
bool makeHidingQuad(const irr::video::S3DVertex (&c)[4], const SeeThroughRows& rows, HidingQuad& quad)
{
    for (const irr::video::S3DVertex& v : c)
        if (v.Color.getAlpha() != 255 || !isWhole(v.Pos.X) || !isWhole(v.Pos.Y))
            return false;
    const bool upright = c[0].Pos.Y == c[1].Pos.Y && c[2].Pos.Y == c[3].Pos.Y && c[0].Pos.X == c[3].Pos.X &&
                         c[1].Pos.X == c[2].Pos.X && c[0].Pos.X < c[1].Pos.X && c[0].Pos.Y < c[3].Pos.Y;
    const bool mapped = c[0].TCoords.X == c[3].TCoords.X && c[1].TCoords.X == c[2].TCoords.X &&
                        c[0].TCoords.Y == c[1].TCoords.Y && c[2].TCoords.Y == c[3].TCoords.Y &&
                        c[0].TCoords.X < c[1].TCoords.X && c[0].TCoords.Y < c[3].TCoords.Y;
    if (!upright || !mapped || rows.width <= 0 || rows.height <= 0)
        return false;
    quad.rect = {static_cast<std::int32_t>(c[0].Pos.X), static_cast<std::int32_t>(c[0].Pos.Y),
                 static_cast<std::int32_t>(c[1].Pos.X), static_cast<std::int32_t>(c[3].Pos.Y)};
    quad.texelLeft = c[0].TCoords.X * static_cast<float>(rows.width);
    quad.texelTop = c[0].TCoords.Y * static_cast<float>(rows.height);
    quad.texelsPerPixelX = (c[1].TCoords.X - c[0].TCoords.X) * static_cast<float>(rows.width) / static_cast<float>(quad.rect.width());
    quad.texelsPerPixelY = (c[3].TCoords.Y - c[0].TCoords.Y) * static_cast<float>(rows.height) / static_cast<float>(quad.rect.height());
    quad.rows = &rows;
    // A shrunk picture may be sampled from smaller copies of itself, which blend wider.
    constexpr float kMostTexelsPerPixel = 1.001f;
    return quad.texelsPerPixelX <= kMostTexelsPerPixel && quad.texelsPerPixelY <= kMostTexelsPerPixel;
}

void HidingSet::add(const HidingQuad& quad)
{
    if (m_count < kCapacity)
        m_quads[m_count++] = quad;
}

bool HidingSet::operator==(const HidingSet& other) const
{
    return m_count == other.m_count && std::equal(m_quads.begin(), m_quads.begin() + m_count, other.m_quads.begin());
}

// Row by row: the first and the last column that no run of any picture holds.
IntRect HidingSet::visibleBounds(const IntRect& rect) const
{
    IntRect visible;
    Run runs[kCapacity * 2];
    for (int y = rect.top; y < rect.bottom; ++y) {
        int count = 0;
        for (int i = 0; i < m_count; ++i) {
            Run quadRuns[2];
            const int n = hiddenRuns(m_quads[i], y, quadRuns);
            for (int k = 0; k < n; ++k)
                runs[count++] = quadRuns[k];
        }
        int left = rect.left, right = rect.right - 1;
        for (bool moved = true; moved && left < rect.right;) {
            moved = false;
            for (int k = 0; k < count; ++k)
                if (runs[k].begin <= left && left < runs[k].end) {
                    left = runs[k].end;
                    moved = true;
                }
        }
        if (left >= rect.right)
            continue;
        for (bool moved = true; moved;) {
            moved = false;
            for (int k = 0; k < count; ++k)
                if (runs[k].begin <= right && right < runs[k].end) {
                    right = runs[k].begin - 1;
                    moved = true;
                }
        }
        visible = rectUnion(visible, IntRect{left, y, right + 1, y + 1});
    }
    return visible;
}
