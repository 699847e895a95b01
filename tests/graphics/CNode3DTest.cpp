// Model nodes and lights under X: the turned-or-not texture pack rectangle, materials, lights,
// and model node animations.
#include "GraphicsTestSupport.h"

#include "graphics/CNode3D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/GraphicsHooks.h"

#include <fstream>
#include <memory>

using namespace gfxtest;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

class Node3DTest : public DeviceTest {};

} // namespace

// Writes a 64 x 64 sheet whose top left 32 x 32 entry is red and the rest green, then draws just
// that entry, so green in the frame can only come from sampling outside it.
TEST_F(Node3DTest, PackEntryRectangleShowsOnlyItsPartScaledToTheScreenWidth)
{
    std::vector<std::uint32_t> sheet(64 * 64, kGreen);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            sheet[y * 64 + x] = kRed;
    writeTga(outputFolder() / "sheet3d.tga", 64, 64, sheet);
    const auto index = outputFolder() / "pack3d.tid";
    // The stream is a temporary, closed at the end of this statement, so the index is complete on
    // disk before CreatePrimitive reads it. The name before ">>" is the index, the one after it
    // the entry.
    std::ofstream(index) << "red.tga " << (outputFolder() / "sheet3d.tga").string() << " 0 0 32 32 0 0 0 0 0\n";
    CNode3D rectangle;
    ASSERT_TRUE(rectangle.CreatePrimitive(kPrimitiveRectangle, nullptr, (index.string() + ">>red.tga").c_str(), 0, Vec3{0, 0, 1}));
    EXPECT_TRUE(rectangle.m_packTexture);
    // The entry's 32 pixels over a screen width of 256 give 0.125; the scale of 4 below turns that
    // into 0.5.
    EXPECT_FLOAT_EQ(rectangle.m_rectangleWidth, 32.0f / 256.0f);
    rectangle.SetScale(4, 4, 1);   // half a screen width, seen at distance 1
    renderFrame();
    screenshot("node3d-pack-rectangle");
    EXPECT_TRUE(colourNear(pixel(128, 128), kRed, 8));
    // Only the entry's quarter of the sheet, out to its edges: filtering there reaches neither
    // the green entries beside it nor, wrapping, the green far side of the sheet.
    int red = 0, tinged = 0;
    for (std::uint32_t p : m_pixels) {
        // Pixels with less red than half are passed over, so the tint check judges the rectangle's
        // own pixels, with a green part above 8 counting as bleeding.
        if (((p >> 16) & 0xFF) < 128)
            continue;
        ++red;
        tinged += ((p >> 8) & 0xFF) > 8 ? 1 : 0;
    }
    // Half of 256 is 128, so a square that size would cover 16384 pixels. The floor of 6400 leaves
    // room and keeps the zero tint count from passing on an empty frame.
    EXPECT_GT(red, 80 * 80);
    EXPECT_EQ(tinged, 0);

    // A value above 1 is held at 1, not stored as given.
    rectangle.SetOpacity(2.0f);
    EXPECT_EQ(rectangle.m_opacity, 1.0f);
}

TEST_F(Node3DTest, MaterialsByTextureNameAndLightsByGroupAndName)
{
    writeTga(outputFolder() / "cubeface.tga", 8, 8, solid(8, 8, kRed));
    CNode3D cube;
    ASSERT_TRUE(cube.CreatePrimitive(kPrimitiveCube, nullptr, (outputFolder() / "cubeface.tga").string().c_str(), 4, Vec3{}));
    const std::string name = (outputFolder() / "cubeface.tga").string();
    EXPECT_EQ(cube.FindMaterial((name + "#more").c_str(), 0), 0);   // the texture name begins the text
    EXPECT_EQ(cube.FindMaterial("nothing", 0), -1);
    MaterialLook look;
    look.lighting = true;
    EXPECT_TRUE(cube.SetMaterialLook(look));
    // With no prefix set the look found a material above. A prefix that fits no texture name
    // changes nothing and is reported as false.
    look.texturePrefix = "no-such-texture";
    EXPECT_FALSE(cube.SetMaterialLook(look));

    EXPECT_NE(CreateLight("Feature Window", "Ambeint", Vec3{0, 10, 0}, kLightPoint, 0xFFFFFFFF, 100, 0), nullptr);
    // Group and name together identify a light: a second one under the same pair is refused with
    // null, even at another position.
    EXPECT_EQ(CreateLight("Feature Window", "Ambeint", Vec3{0, 0, 0}, kLightPoint, 0xFFFFFFFF, 100, 0), nullptr);
    // A null name addresses the whole group; a group without lights gives false.
    EXPECT_TRUE(ShowLights("Feature Window", nullptr));
    EXPECT_FALSE(ShowLights("Other", nullptr));
}

// The move blocks, so the destroy behind it waits until the path is used up, and then frees the
// node and takes it out of both lists.
TEST_F(Node3DTest, ModelAnimationsMoveAndDestroyTransients)
{
    // Made with new because the destroy animation deletes it; the test must not use this pointer
    // once the plays below have run.
    auto* node = new CNode3D;
    ASSERT_TRUE(node->CreatePrimitive(kPrimitiveSphere, nullptr, nullptr, 2, Vec3{}));
    transientModelNodes().push_back(node);
    const Vec3 from{0, 0, 10}, to{0, 0, 20};
    node->AddAnimation(CreateAnimation(kAnimMove, &from, &to, 0.2f, true, false, false, 1));
    node->AddAnimation(CreateAnimation(kAnimDestroy));
    PlayAnimations(node, -1, -1, 0);
    EXPECT_FLOAT_EQ(node->GetPosition().z, 10.0f);
    // Takes the node from the list anew for each play, since the previous play may have freed it.
    // A move of 0.2 s has four points, one already played, so eight plays are ample for the rest
    // and the destroy.
    for (int i = 0; i < 8 && !transientModelNodes().empty(); ++i)
        PlayAnimations(transientModelNodes().front(), -1, -1, 0);
    EXPECT_TRUE(transientModelNodes().empty());   // destroyed and taken off the list
    EXPECT_EQ(CVideoDevice::get().nodes3D().size(), 0u);
}

// A suite name of its own, because GoogleTest lets a suite use one fixture class only; the slots
// need no device. SetSlot answers with the index or -1, and GetSlot gives 0 outside 0 to 31.
TEST(Node3DSlotTest, ThirtyTwoSlotsOutsideWhichNothingChanges)
{
    CNode3D node;
    EXPECT_EQ(node.SetSlot(0, 7), 0);
    EXPECT_EQ(node.SetSlot(31, -3), 31);
    EXPECT_EQ(node.SetSlot(32, 5), -1);
    EXPECT_EQ(node.SetSlot(-1, 5), -1);
    EXPECT_EQ(node.GetSlot(0), 7);
    EXPECT_EQ(node.GetSlot(31), -3);
    EXPECT_EQ(node.GetSlot(32), 0);
    EXPECT_EQ(node.GetSlot(-1), 0);
}

TEST_F(Node3DTest, NodeThatOutlivedItsDeviceIsFreedWithoutTouchingTheNextOne)
{
    auto sphere = std::make_unique<CNode3D>();
    ASSERT_TRUE(sphere->CreatePrimitive(kPrimitiveSphere, nullptr, nullptr, 2, Vec3{}));
    CVideoDevice& device = CVideoDevice::get();
    device.Close();   // the engine frees the sphere's engine node with its scene
    const IntRect rect{0, 0, m_deviceWidth, m_deviceHeight};
    ASSERT_TRUE(device.Create(kDeviceOpenGL, m_deviceWidth, m_deviceHeight, 32, false, 0, false, false, false, &rect));
    device.setFrameCapture(true);
    CNode3D cube;
    ASSERT_TRUE(cube.CreatePrimitive(kPrimitiveCube, nullptr, nullptr, 2, Vec3{}));
    // The sphere still refers to an engine node that went with the first device. Freeing it now
    // must leave the second device's list holding just the cube, and the frame drawn afterwards
    // must still work.
    sphere.reset();
    EXPECT_EQ(device.nodes3D().size(), 1u);
    EXPECT_NE(cube.getEngineNode(), nullptr);
    renderFrame();
}
