// Frames drawn only where they changed against the same frames drawn whole, on a small window:
// a glass that hid the 3D scene's changes goes, a per-frame function changes what the held first
// stage shows, and the last stage draws over what the stage below left unsaved.
#include "GraphicsTestSupport.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/DamageRegion.h"
#include "graphics/GraphicsHooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

/// Every frame drawn in parts is also drawn whole and compared; skipped where frames are drawn
/// whole anyway.
class RedrawCheckTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!CVideoDevice::get().setRedrawCheck(true))
            GTEST_SKIP() << "this display draws every frame whole";
    }
    void TearDown() override
    {
        CVideoDevice::get().setRedrawCheck(false);
        DeviceTest::TearDown();
    }
};

class GlassRedrawTest : public RedrawCheckTest {};

// While a glass with a window hides most of a moving square, only the window is drawn again;
// once the square stops and the glass goes, the frame must show the square where it is, not
// the places the glass hid.
TEST_F(GlassRedrawTest, WhatTheGlassHidShowsAsItIsWhenTheGlassGoes)
{
    CVideoDevice& device = CVideoDevice::get();
    const auto face = gfxtest::outputFolder() / "glass-square.tga";
    gfxtest::writeTga(face, 8, 8, gfxtest::solid(8, 8, 0xFFFF0000u));
    const auto glassPath = gfxtest::outputFolder() / "glass-window.tga";
    gfxtest::writeTga(glassPath, 256, 256, gfxtest::pictureWithHole(256, 256, {96, 96, 160, 160}));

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
}

/// What a per-frame function of the active layer does in one frame, after the first stage was
/// gathered and before the glass over it is.
struct SameFrameChange {
    const char* name;
    bool hideGlass;
    bool moveSquare;
    bool paintPicture;   // a picture of the active layer, in the glass's window
};

class HeldStageTest : public RedrawCheckTest, public ::testing::WithParamInterface<SameFrameChange> {};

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
    const auto face = gfxtest::outputFolder() / "held-square.tga";
    gfxtest::writeTga(face, 8, 8, gfxtest::solid(8, 8, 0xFFFF0000u));
    const auto glassPath = gfxtest::outputFolder() / "held-glass.tga";
    gfxtest::writeTga(glassPath, 256, 256, gfxtest::pictureWithHole(256, 256, {96, 96, 160, 160}));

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

class LastStageTest : public RedrawCheckTest {};

// While layer 31 draws nothing, what layer 30 draws is kept only on the back buffer; once a
// layer 31 picture comes over it and goes again, what lies under must be layer 30's latest.
TEST_F(LastStageTest, APictureOverWhatTheStageBelowLeftUnsavedGoesCleanly)
{
    CVideoDevice& device = CVideoDevice::get();
    const auto marker = gfxtest::outputFolder() / "last-stage-marker.tga";
    gfxtest::writeTga(marker, 16, 16, gfxtest::solid(16, 16, 0xFF00FF00u));
    CNode2D below(marker.string().c_str()), over(marker.string().c_str());
    AddToLayer(&below, 30);
    over.m_visible = false;
    AddToLayer(&over, 31);
    for (int frame = 0; frame < 8; ++frame) {
        below.m_x = 60.0f + 10.0f * static_cast<float>(frame);
        over.m_visible = frame == 5;
        over.m_x = 90.0f;
        renderFrame();
    }
    EXPECT_EQ(device.getCheckedFrames(), 8);
    EXPECT_EQ(device.getMismatchedFrames(), 0);
}

} // namespace
