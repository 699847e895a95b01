// What the 3D scene's capture says a node may cover: a turning round mesh keeps to its outline,
// however far its turned bounding box reaches.
#include "GraphicsTestSupport.h"

#include "graphics/CNode3D.h"
#include "graphics/Scene3DState.h"

#include <irrlicht/irrlicht.h>

#include <gtest/gtest.h>

namespace {

class Scene3DStateTest : public gfxtest::DeviceTest {};

IntRect capturedBounds(const CVideoDevice& device)
{
    Scene3DState state;
    state.capture(device.getSceneManager(), IntRect{0, 0, device.getWidth(), device.getHeight()}, 0);
    return state.bounds();
}

TEST_F(Scene3DStateTest, ATurningSphereKeepsToItsOutline)
{
    CVideoDevice& device = CVideoDevice::get();
    CNode3D sphere;
    ASSERT_TRUE(sphere.CreatePrimitive(kPrimitiveSphere, nullptr, nullptr, 2.0f, Vec3{0, 0, 10}));
    sphere.SetPosition(0, 0, 10);
    const IntRect still = capturedBounds(device);
    ASSERT_GT(still.width(), 20);
    for (float angle : {10.0f, 30.0f, 45.0f, 80.0f}) {
        sphere.SetRotation(angle, angle, angle);
        const IntRect turned = capturedBounds(device);
        EXPECT_LE(std::abs(turned.width() - still.width()), 4) << angle;
        EXPECT_LE(std::abs(turned.height() - still.height()), 4) << angle;
    }
}

} // namespace
