// What opaque pictures hide of the stage under them: the see-through rows read from alpha, which
// quads may hide, and the visible bounds of a rectangle under one or two pictures.
#include "GraphicsTestSupport.h"

#include "graphics/DamageRegion.h"
#include "graphics/HiddenArea.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using gfxtest::pictureWithHole;

/// The picture's corners drawn whole from (x, y) at w x h pixels, alpha as given.
void corners(irr::video::S3DVertex (&c)[4], float x, float y, float w, float h, irr::u32 alpha = 255)
{
    // Positions and texture coordinates both run clockwise from the top left, so the picture is
    // upright and unmirrored. A w or h other than the picture's own size scales it.
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        c[i] = irr::video::S3DVertex(xs[i], ys[i], 0, 0, 0, -1, irr::video::SColor(alpha, 255, 255, 255), us[i], vs[i]);
}

HidingQuad hiding(const SeeThroughRows& rows, float x, float y)
{
    irr::video::S3DVertex c[4];
    corners(c, x, y, static_cast<float>(rows.width), static_cast<float>(rows.height));
    HidingQuad quad;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the quad is still returned and the test goes on.
    EXPECT_TRUE(makeHidingQuad(c, rows, quad));
    return quad;
}

TEST(HiddenAreaTest, SeeThroughRowsAreTheTranslucentColumnsWidenedByTheMargin)
{
    std::vector<std::uint32_t> pixels = pictureWithHole(40, 30, {10, 10, 20, 12});
    pixels[static_cast<std::size_t>(25 * 40 + 30)] = 0xFE000000u;   // one texel just short of opaque
    const SeeThroughRows rows = readSeeThrough(pixels.data(), 40, 30, 40);
    // The rows picked below fit only a margin of 2: row 22 must be out of reach of the texel in
    // row 25, and row 27 within it.
    constexpr int m = SeeThroughRows::kMargin;
    // A row with nothing see-through is one whose begin is not below its end.
    for (int y : {0, 7, 15, 22, 29})
        EXPECT_GE(rows.begin[y], rows.end[y]) << "row " << y << " and its neighbours are opaque";
    // With a margin of 2, the hole in rows 10 and 11 spreads to rows 8 to 13, and its columns 10
    // to 19 become 8 to 21.
    for (int y = 10 - m; y < 12 + m; ++y) {
        EXPECT_EQ(rows.begin[y], 10 - m) << y;
        EXPECT_EQ(rows.end[y], 20 + m) << y;
    }
    EXPECT_EQ(rows.begin[25], 30 - m);
    EXPECT_EQ(rows.end[27], 31 + m);

    std::vector<std::uint32_t> edge = pictureWithHole(40, 30, {39, 0, 40, 1});
    const SeeThroughRows wrapped = readSeeThrough(edge.data(), 40, 30, 40);
    // The margin wraps round the picture: the texel at column 39, row 0 also reaches the first
    // columns and the last rows. A row holds a single span, so touching both sides makes it the
    // full 0 to 40.
    for (int y : {0, 1, 28, 29}) {
        EXPECT_EQ(wrapped.begin[y], 0) << "a see-through corner reaches round both edges, row " << y;
        EXPECT_EQ(wrapped.end[y], 40) << y;
    }
    EXPECT_GE(wrapped.begin[15], wrapped.end[15]);
}

TEST(HiddenAreaTest, OnlyUprightWholePixelFullOpacityUnshrunkQuadsHide)
{
    // The empty hole makes the picture wholly opaque, so each refusal below comes from the corners
    // and not from the alpha.
    const std::vector<std::uint32_t> pixels = pictureWithHole(200, 100, {});
    const SeeThroughRows rows = readSeeThrough(pixels.data(), 200, 100, 200);
    irr::video::S3DVertex c[4];
    HidingQuad quad;
    corners(c, 10, 20, 200, 100);
    EXPECT_TRUE(makeHidingQuad(c, rows, quad));
    corners(c, 10, 20, 204, 104);   // grown, as a full-screen picture is drawn
    EXPECT_TRUE(makeHidingQuad(c, rows, quad));
    corners(c, 10, 20, 150, 100);
    EXPECT_FALSE(makeHidingQuad(c, rows, quad)) << "shrunk";
    corners(c, 10, 20, 200, 100, 254);
    EXPECT_FALSE(makeHidingQuad(c, rows, quad)) << "faded";
    corners(c, 10.5f, 20, 200, 100);
    EXPECT_FALSE(makeHidingQuad(c, rows, quad)) << "between whole pixels";
    corners(c, 10, 20, 200, 100);
    // Swapping the left and right texture coordinates mirrors the picture while its corners stay
    // in place.
    std::swap(c[0].TCoords.X, c[1].TCoords.X);
    std::swap(c[2].TCoords.X, c[3].TCoords.X);
    EXPECT_FALSE(makeHidingQuad(c, rows, quad)) << "mirrored";
    corners(c, 10, 20, 200, 100);
    // Lowering only the top right corner slopes the top edge, so the quad is no longer an upright
    // rectangle.
    c[1].Pos.Y += 30;
    EXPECT_FALSE(makeHidingQuad(c, rows, quad)) << "turned";
}

TEST(HiddenAreaTest, VisibleBoundsHoldEveryPixelNotHiddenAndLittleMore)
{
    // A glass in two pictures, one over the other, its window across their seam.
    const std::vector<std::uint32_t> upper = pictureWithHole(300, 200, {50, 120, 250, 200});
    const std::vector<std::uint32_t> lower = pictureWithHole(300, 200, {50, 0, 250, 80});
    const SeeThroughRows upperRows = readSeeThrough(upper.data(), 300, 200, 300);
    const SeeThroughRows lowerRows = readSeeThrough(lower.data(), 300, 200, 300);
    HidingSet glass;
    glass.add(hiding(upperRows, 100, 100));
    glass.add(hiding(lowerRows, 100, 300));
    // The upper hole, drawn at (100, 100), covers y 220 to 300, and the lower one, drawn at (100,
    // 300), covers y 300 to 380. Together they make this one window.
    const IntRect window{150, 220, 350, 380};
    const IntRect reels{120, 110, 380, 480};

    const IntRect shown = glass.visibleBounds(reels);
    EXPECT_TRUE(rectContains(shown, window));
    // The margin round see-through texels may make the result larger than the window, but by no
    // more than 6 pixels a side.
    EXPECT_TRUE(rectContains(IntRect{window.left - 6, window.top - 6, window.right + 6, window.bottom + 6}, shown));

    // This rectangle ends at y 200, 20 pixels above the window, which is more than the margin
    // reaches.
    EXPECT_TRUE(isEmptyRect(glass.visibleBounds({140, 130, 380, 200}))) << "all under the upper picture's frame";
    const IntRect past{350, 150, 450, 250};   // reaches beyond the glass on the right
    const IntRect beyond = glass.visibleBounds(past);
    // The glass ends at x 400, so the strip from 400 to 450 shows at full height and keeps both
    // the right edge and the top.
    EXPECT_EQ(beyond.right, 450);
    EXPECT_EQ(beyond.top, 150);

    HidingSet one;
    one.add(hiding(upperRows, 100, 100));
    // The upper picture ends at y 300, so the rectangle shows from there down to its own bottom at
    // 480.
    EXPECT_EQ(one.visibleBounds(reels).bottom, reels.bottom) << "without the lower picture, its part shows";
    EXPECT_FALSE(one == glass);
}

} // namespace
