// The picture painter: placement, modes, scaling, colour key, opacity and turning.
#include "graphics/PicturePainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs PicturePainter on tiny pictures held in memory and reads single target pixels back, so no
// device or file is needed. A test sets the painter's public fields, calls paint with source,
// target and an optional rectangle, then checks pixels on both sides of an expected edge or colour
// change. Row pitches are passed in bytes, four per pixel.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kMagenta = 0xFFFF00FF, kBlack = 0xFF000000;

struct Picture {
    int w, h;
    std::vector<std::uint32_t> p;
    Picture(int width, int height, std::uint32_t fill) : w(width), h(height), p(static_cast<std::size_t>(width) * height, fill) {}
    // No range check: x must be below w and y below h.
    std::uint32_t& at(int x, int y) { return p[static_cast<std::size_t>(y) * w + x]; }
};

} // namespace

TEST(PicturePainterTest, PlacementMovesTheDestinationRectangle)
{
    // Both probes sit next to an edge of the expected rectangle. From (10, 10) with size 4,
    // placement 2 starts at 14 on both axes, 3 moves down only and 4 moves right only.
    struct Case { int placement; int insideX, insideY, outsideX, outsideY; };
    const Case cases[] = {
        {0, 8, 8, 12, 12},   // (10, 10) becomes the centre of a 4 x 4 rectangle: 8..11
        {1, 10, 10, 9, 9},
        {2, 14, 14, 13, 13},
        {3, 10, 14, 10, 13},
        {4, 14, 10, 13, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        Picture source(4, 4, kRed), target(32, 32, kBlack);
        PicturePainter painter;
        painter.m_placement = c.placement;
        // The -1 edges give no size, so the 4 x 4 size of the source is used.
        const IntRect at{10, 10, -1, -1};
        ASSERT_TRUE(painter.paint(source.p.data(), 4, 4, 16, nullptr, target.p.data(), 32, 32, 128, &at));
        EXPECT_EQ(target.at(c.insideX, c.insideY), kRed);
        EXPECT_EQ(target.at(c.outsideX, c.outsideY), kBlack);
    }
}

TEST(PicturePainterTest, ModesAndColourKeyAndOpacity)
{
    Picture source(2, 1, kRed), target(4, 1, kBlue);
    source.at(1, 0) = kMagenta;
    PicturePainter painter;
    painter.m_placement = 1;
    // These refused calls share the target with mode 3 below, so the blue check there also shows
    // that they painted nothing.
    for (int mode : {1, 2}) {
        painter.m_mode = mode;
        EXPECT_FALSE(painter.paint(source.p.data(), 2, 1, 8, nullptr, target.p.data(), 4, 1, 16, nullptr));
    }
    painter.m_mode = 3;
    EXPECT_TRUE(painter.paint(source.p.data(), 2, 1, 8, nullptr, target.p.data(), 4, 1, 16, nullptr));
    EXPECT_EQ(target.at(0, 0), kBlue);   // nothing painted

    painter.m_mode = 0;
    ASSERT_TRUE(painter.paint(source.p.data(), 2, 1, 8, nullptr, target.p.data(), 4, 1, 16, nullptr));
    EXPECT_EQ(target.at(0, 0), kRed);    // scaled to the whole destination: 2 pixels each
    EXPECT_EQ(target.at(1, 0), kRed);
    EXPECT_EQ(target.at(2, 0), kBlue);   // magenta keyed out
    painter.m_useAlpha = true;
    painter.m_opacity = 0.5f;
    // A fresh blue target, because the first one already holds red. Half of 255 is 127.5, hence
    // the tolerance of 1.
    Picture second(4, 1, kBlue);
    ASSERT_TRUE(painter.paint(source.p.data(), 2, 1, 8, nullptr, second.p.data(), 4, 1, 16, nullptr));
    EXPECT_NEAR(static_cast<int>((second.at(0, 0) >> 16) & 0xFF), 127, 1);   // half red over blue
    EXPECT_NEAR(static_cast<int>(second.at(0, 0) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>((second.at(3, 0) >> 16) & 0xFF), 127, 1);  // alpha on: magenta painted too
}

TEST(PicturePainterTest, AngleTurnsAboutThePivot)
{
    Picture source(4, 1, kRed), target(16, 16, kBlack);
    PicturePainter painter;
    painter.m_placement = 1;
    painter.m_angle = 90.0f;
    painter.m_pivotX = 8.0f;
    painter.m_pivotY = 8.0f;
    // The rectangle is 4 x 1 like the source, so nothing is scaled. The pixel centre (10.5, 8.5)
    // lies (2.5, 0.5) from the pivot, which a 90 degree turn makes (-0.5, 2.5): that is pixel (7,
    // 10).
    const IntRect at{8, 8, 12, 9};   // a row to the right of the pivot
    ASSERT_TRUE(painter.paint(source.p.data(), 4, 1, 16, nullptr, target.p.data(), 16, 16, 64, &at));
    EXPECT_EQ(target.at(7, 10), kRed);     // now a column below it (screen y downwards)
    EXPECT_EQ(target.at(10, 8), kBlack);
}
