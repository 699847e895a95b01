// What opaque pictures hide of the stage under them: the see-through rows read from alpha, which
// quads may hide, the visible bounds of a rectangle under one or two pictures, and a frame's
// picture when the glass that hid the 3D scene's changes goes.
#include "GraphicsTestSupport.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/DamageRegion.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/HiddenArea.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kOpaque = 0xFF102030u, kClear = 0x00000000u;

/// An opaque picture with a see-through window at [holeLeft, holeRight) x [holeTop, holeBottom).
std::vector<std::uint32_t> pictureWithHole(int width, int height, IntRect hole)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), kOpaque);
    for (int y = hole.top; y < hole.bottom; ++y)
        for (int x = hole.left; x < hole.right; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = kClear;
    return pixels;
}

/// The picture's corners drawn whole from (x, y) at w x h pixels, alpha as given.
void corners(irr::video::S3DVertex (&c)[4], float x, float y, float w, float h, irr::u32 alpha = 255)
{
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
    EXPECT_TRUE(makeHidingQuad(c, rows, quad));
    return quad;
}

TEST(HiddenAreaTest, SeeThroughRowsAreTheTranslucentColumnsWidenedByTheMargin)
{
    std::vector<std::uint32_t> pixels = pictureWithHole(40, 30, {10, 10, 20, 12});
    pixels[static_cast<std::size_t>(25 * 40 + 30)] = 0xFE000000u;   // one texel just short of opaque
    const SeeThroughRows rows = readSeeThrough(pixels.data(), 40, 30, 40);
    constexpr int m = SeeThroughRows::kMargin;
    for (int y : {0, 7, 15, 22, 29})
        EXPECT_GE(rows.begin[y], rows.end[y]) << "row " << y << " and its neighbours are opaque";
    for (int y = 10 - m; y < 12 + m; ++y) {
        EXPECT_EQ(rows.begin[y], 10 - m) << y;
        EXPECT_EQ(rows.end[y], 20 + m) << y;
    }
    EXPECT_EQ(rows.begin[25], 30 - m);
    EXPECT_EQ(rows.end[27], 31 + m);

    std::vector<std::uint32_t> edge = pictureWithHole(40, 30, {39, 0, 40, 1});
    const SeeThroughRows wrapped = readSeeThrough(edge.data(), 40, 30, 40);
    for (int y : {0, 1, 28, 29}) {
        EXPECT_EQ(wrapped.begin[y], 0) << "a see-through corner reaches round both edges, row " << y;
        EXPECT_EQ(wrapped.end[y], 40) << y;
    }
    EXPECT_GE(wrapped.begin[15], wrapped.end[15]);
}

TEST(HiddenAreaTest, OnlyUprightWholePixelFullOpacityUnshrunkQuadsHide)
{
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
    std::swap(c[0].TCoords.X, c[1].TCoords.X);
    std::swap(c[2].TCoords.X, c[3].TCoords.X);
    EXPECT_FALSE(makeHidingQuad(c, rows, quad)) << "mirrored";
    corners(c, 10, 20, 200, 100);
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
    const IntRect window{150, 220, 350, 380};
    const IntRect reels{120, 110, 380, 480};

    const IntRect shown = glass.visibleBounds(reels);
    EXPECT_TRUE(rectContains(shown, window));
    EXPECT_TRUE(rectContains(IntRect{window.left - 6, window.top - 6, window.right + 6, window.bottom + 6}, shown));

    EXPECT_TRUE(isEmptyRect(glass.visibleBounds({140, 130, 380, 200}))) << "all under the upper picture's frame";
    const IntRect past{350, 150, 450, 250};   // reaches beyond the glass on the right
    const IntRect beyond = glass.visibleBounds(past);
    EXPECT_EQ(beyond.right, 450);
    EXPECT_EQ(beyond.top, 150);

    HidingSet one;
    one.add(hiding(upperRows, 100, 100));
    EXPECT_EQ(one.visibleBounds(reels).bottom, reels.bottom) << "without the lower picture, its part shows";
    EXPECT_FALSE(one == glass);
}

class GlassRedrawTest : public gfxtest::DeviceTest {};

// While a glass with a window hides most of a moving square, only the window is drawn again;
// once the square stops and the glass goes, the frame must show the square where it is, not
// the places the glass hid.
TEST_F(GlassRedrawTest, WhatTheGlassHidShowsAsItIsWhenTheGlassGoes)
{
    CVideoDevice& device = CVideoDevice::get();
    if (!device.setRedrawCheck(true))
        GTEST_SKIP() << "this display draws every frame whole";
    const auto face = gfxtest::outputFolder() / "glass-square.tga";
    gfxtest::writeTga(face, 8, 8, gfxtest::solid(8, 8, 0xFFFF0000u));
    const auto glassPath = gfxtest::outputFolder() / "glass-window.tga";
    gfxtest::writeTga(glassPath, 256, 256, pictureWithHole(256, 256, {96, 96, 160, 160}));

    CNode3D square;
    ASSERT_TRUE(square.CreatePrimitive(kPrimitiveRectangle, nullptr, face.string().c_str(), 0, Vec3{0, 0, 1}));
    CNode2D glass;
    ASSERT_TRUE(glass.SetImage(glassPath.string().c_str(), ""));
    glass.m_x = 128;   // centred on the screen
    glass.m_y = 128;
    AddToLayer(&glass, 30);

    for (int frame = 0; frame < 6; ++frame) {
        square.SetPosition(0.04f * static_cast<float>(frame), 0, 1);
        renderFrame();
    }
    glass.m_visible = false;
    renderFrame();
    renderFrame();
    EXPECT_GE(device.getCheckedFrames(), 7);
    EXPECT_EQ(device.getMismatchedFrames(), 0);
    device.setRedrawCheck(false);
}

/// What a per-frame function of the active layer does in one frame, after the first stage was
/// gathered and before the glass over it is.
struct SameFrameChange {
    const char* name;
    bool hideGlass;
    bool moveSquare;
    bool paintPicture;   // a picture of the active layer, in the glass's window
};

class HeldStageTest : public gfxtest::DeviceTest, public ::testing::WithParamInterface<SameFrameChange> {};

struct HeldStageScene {
    CNode3D square;
    CNode2D glass, painted, actor;
    bool act = false;
};
HeldStageScene* g_scene = nullptr;

bool actInFrame(CNode2D*)
{
    HeldStageScene& scene = *g_scene;
    if (!scene.act)
        return true;
    scene.act = false;
    const SameFrameChange& change = HeldStageTest::GetParam();
    if (change.moveSquare) {
        const Vec3 at = scene.square.GetPosition();
        scene.square.SetPosition(at.x + 0.01f, at.y, at.z);
    }
    if (change.paintPicture) {
        int pitch = 0;
        if (std::uint32_t* pixels = scene.painted.Lock(&pitch)) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    pixels[y * (pitch / 4) + x] = 0xFF00FF00u;
            scene.painted.Unlock();
        }
    }
    if (change.hideGlass)
        scene.glass.m_visible = false;
    return true;
}

// The first stage waits to be drawn until the glass over it is known. Whatever a per-frame
// function changes in between, the frame must be what drawing the first stage at once gives:
// the frame's 3D scene and pictures as gathered, under this frame's glass.
TEST_P(HeldStageTest, AChangeBetweenTheStagesShowsInTheNextFrameOnly)
{
    CVideoDevice& device = CVideoDevice::get();
    if (!device.setRedrawCheck(true))
        GTEST_SKIP() << "this display draws every frame whole";
    const auto face = gfxtest::outputFolder() / "held-square.tga";
    gfxtest::writeTga(face, 8, 8, gfxtest::solid(8, 8, 0xFFFF0000u));
    const auto glassPath = gfxtest::outputFolder() / "held-glass.tga";
    gfxtest::writeTga(glassPath, 256, 256, pictureWithHole(256, 256, {96, 96, 160, 160}));

    HeldStageScene scene;
    g_scene = &scene;
    ASSERT_TRUE(scene.square.CreatePrimitive(kPrimitiveRectangle, nullptr, face.string().c_str(), 0, Vec3{0, 0, 1}));
    ASSERT_TRUE(scene.glass.SetImage(glassPath.string().c_str(), ""));
    scene.glass.m_x = 128;
    scene.glass.m_y = 128;
    AddToLayer(&scene.glass, 30);
    const IntRect blank{0, 0, 16, 16};
    ASSERT_TRUE(scene.painted.SetImage(nullptr, nullptr, &blank));
    scene.painted.m_x = 110;
    scene.painted.m_y = 110;
    AddToLayer(&scene.painted, 1);
    scene.actor.m_visible = false;
    scene.actor.m_frameFunction = actInFrame;
    AddToLayer(&scene.actor, 1);

    for (int frame = 0; frame < 8; ++frame) {
        scene.square.SetPosition(0.03f * static_cast<float>(frame), 0, 1);
        scene.painted.m_x = 110.0f + static_cast<float>(frame);   // in the frame's changes
        scene.act = frame == 4;
        renderFrame();
    }
    EXPECT_EQ(device.getCheckedFrames(), 8);
    EXPECT_EQ(device.getMismatchedFrames(), 0);
    device.setRedrawCheck(false);
    g_scene = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    EachChange, HeldStageTest,
    ::testing::Values(SameFrameChange{"GlassGoesAsTheSceneMoves", true, true, false},
                      SameFrameChange{"GlassGoesAsAPictureIsPainted", true, false, true},
                      SameFrameChange{"GlassGoes", true, false, false},
                      SameFrameChange{"SceneMoves", false, true, false},
                      SameFrameChange{"PictureIsPainted", false, false, true}),
    [](const ::testing::TestParamInfo<SameFrameChange>& info) { return std::string(info.param.name); });

} // namespace
