// The video device: the frame pair, callbacks, device kinds, the closed window, physics and
// the drawing of a steady scene without heap allocations.
#include "GraphicsTestSupport.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CText2D.h"
#include "graphics/GEng.h"
#include "settings/CUserOptions.h"

#include <irrlicht/IrrlichtDevice.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

using namespace gfxtest;

namespace {

// Heap allocations counted while g_counting is set (this test program's own operator new).
std::atomic<bool> g_counting{false};
// Atomic because the replaced operator new serves the whole program, including threads that
// libraries may start.
std::atomic<long> g_allocations{0};

int g_beforeCalls = 0;
// Returning false asks to be dropped after this call, while alwaysBefore stays by returning true.
bool onceBefore()
{
    ++g_beforeCalls;
    return false;
}
bool alwaysBefore()
{
    ++g_beforeCalls;
    return true;
}

} // namespace

// Replaces the allocator for the whole test program. Relaxed order is enough, as just the total
// matters. A size of 0 becomes 1 because malloc(0) may return null, which would look like a
// failure here, while operator new must return a valid pointer.
void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Must use free, since the memory above comes from malloc; the sized form below has to match for
// the same reason.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

class VideoDeviceTest : public DeviceTest {};

// BeginFrame and RenderFrame must alternate: each refuses a second call in a row and returns
// false.
TEST_F(VideoDeviceTest, FramePairAndBeforeFrameCallbacks)
{
    CVideoDevice& device = CVideoDevice::get();
    EXPECT_FALSE(device.RenderFrame());   // no frame open
    ASSERT_TRUE(device.BeginFrame());
    EXPECT_FALSE(device.BeginFrame());    // already open
    ASSERT_TRUE(device.RenderFrame());
    EXPECT_FALSE(device.RenderFrame());   // already rendered

    g_beforeCalls = 0;
    // Toggling adds a function that is absent and returns true, or removes one that is present and
    // returns false.
    EXPECT_TRUE(device.ToggleBeforeFrame(onceBefore));
    EXPECT_TRUE(device.ToggleBeforeFrame(alwaysBefore));
    for (int i = 0; i < 3; ++i)
        renderFrame();
    // Over three frames onceBefore runs once and alwaysBefore three times. The fourth frame, after
    // the removal, leaves the total at 4.
    EXPECT_EQ(g_beforeCalls, 1 + 3);      // the one returning false ran once
    EXPECT_FALSE(device.ToggleBeforeFrame(alwaysBefore));   // present: removed
    renderFrame();
    EXPECT_EQ(g_beforeCalls, 4);
}

// Closing the window does not set the quit flag by itself; the next BeginFrame notices it, opens
// no frame and sets the flag.
TEST_F(VideoDeviceTest, ClosedWindowSetsTheQuitFlagAtTheNextBeginFrame)
{
    CVideoDevice& device = CVideoDevice::get();
    device.getIrrDevice()->closeDevice();
    EXPECT_FALSE(device.BeginFrame());
    EXPECT_TRUE(CEngine::get().isQuitting());
}

TEST_F(VideoDeviceTest, FallingBoxLandsOnThePlaneAndItsNodeFollows)
{
    CVideoDevice& device = CVideoDevice::get();
    device.Close();
    // Physics must be enabled before Create, which builds the world, so the fixture's device is
    // closed first and a new one created.
    device.physics().m_enabled = true;
    const IntRect rect{0, 0, 64, 64};
    ASSERT_TRUE(device.Create(kDeviceOpenGL, 64, 64, 32, false, 0, false, false, false, &rect));
    ASSERT_TRUE(device.physics().exists());
    CNode3D box;
    ASSERT_TRUE(box.CreatePrimitive(kPrimitiveCube, nullptr, nullptr, 1.0f, Vec3{}));
    box.SetPosition(0, 10, 50);
    ASSERT_NE(device.physics().bindBox(&box, 1, 1, 1, 1.0f), nullptr);
    // Normal (0, 1, 0) and distance 0: the ground at y = 0. The box has a size of 1, so its centre
    // comes to rest at 0.5 after the fall from 10.
    PhysicsBinding* plane = device.physics().addPlane(0, 1, 0, 0);
    for (int frame = 0; frame < 120; ++frame)
        renderFrame();
    EXPECT_NEAR(box.GetPosition().y, 0.5f, 0.15f);   // resting on the plane, half its size up
    device.physics().unbind(plane);
    box.Release();
    // The setting outlives the device, so it is put back for the tests that follow.
    device.physics().m_enabled = false;
}

TEST_F(VideoDeviceTest, BodyThatOutlivedItsWorldIsFreedWithoutTouchingTheNextWorld)
{
    CVideoDevice& device = CVideoDevice::get();
    device.Close();
    device.physics().m_enabled = true;
    const IntRect rect{0, 0, 64, 64};
    ASSERT_TRUE(device.Create(kDeviceOpenGL, 64, 64, 32, false, 0, false, false, false, &rect));
    CNode3D box;
    ASSERT_TRUE(box.CreatePrimitive(kPrimitiveCube, nullptr, nullptr, 1.0f, Vec3{}));
    ASSERT_NE(device.physics().bindBox(&box, 1, 1, 1, 1.0f), nullptr);
    // The box keeps a binding to a body that is now gone, while the second world gets a body of
    // its own.
    device.Close();   // the world and every body in it go
    ASSERT_TRUE(device.Create(kDeviceOpenGL, 64, 64, 32, false, 0, false, false, false, &rect));
    ASSERT_TRUE(device.physics().exists());
    CNode3D other;
    ASSERT_TRUE(other.CreatePrimitive(kPrimitiveCube, nullptr, nullptr, 1.0f, Vec3{}));
    other.SetPosition(0, 10, 50);
    ASSERT_NE(device.physics().bindBox(&other, 1, 1, 1, 1.0f), nullptr);
    // Releasing the box must neither free its old body again nor take anything out of the new
    // world.
    box.Release();   // its body belonged to the first world
    for (int frame = 0; frame < 30; ++frame)
        renderFrame();
    // There is no plane in this world, so a body that is still stepped must have fallen below its
    // start at 10.
    EXPECT_LT(other.GetPosition().y, 10.0f) << "the new world still steps its own body";
    other.Release();
    device.physics().m_enabled = false;
}

TEST(VideoDeviceKindTest, KindsWithoutADriverFail)
{
    for (int kind : {1, 2, 3, 5, 6, 8, 9}) {
        SCOPED_TRACE(kind);
        // Cleared in each round, because the failed Create of the round before has set it;
        // otherwise the check below would prove nothing for later kinds.
        CEngine::get().setQuit(false);
        const IntRect rect{0, 0, 32, 32};
        EXPECT_FALSE(CVideoDevice::get().Create(kind, 32, 32, 32, false, 0, false, false, false, &rect));
        EXPECT_TRUE(CEngine::get().isQuitting());
    }
    GraphicsStartRecord record;
    record.deviceKind = 8;
    record.deviceWidth = 32;
    record.deviceHeight = 32;
    // The same failure seen through GEng, which returns false and leaves a line in the engine's
    // log; a null record gets a message of its own.
    EXPECT_FALSE(GEng(&record));
    EXPECT_NE(CEngine::get().getLastErrorLine().find("Failed to create game environment!"), std::string::npos);
    EXPECT_FALSE(GEng(nullptr));
    EXPECT_NE(CEngine::get().getLastErrorLine().find("Invalid parameters (null)"), std::string::npos);
    // Leaves the flag clear, since a set one would carry over into the next test.
    CEngine::get().setQuit(false);
}

class SteadySceneTest : public DeviceTest {
protected:
    // The size has to be set before the base SetUp, which creates the device from these members.
    void SetUp() override
    {
        m_deviceWidth = 1024;
        m_deviceHeight = 1536;
        DeviceTest::SetUp();
    }
};

TEST_F(SteadySceneTest, HundredFramesOf350NodesAllocateNothing)
{
    CVideoDevice& device = CVideoDevice::get();
    // Capture is for tests that read pixels; it is off here so that keeping the frame takes no
    // part in the count.
    device.setFrameCapture(false);
    writeTga(outputFolder() / "tile.tga", 64, 64, solid(64, 64, 0xFF80C040));
    const std::string tile = (outputFolder() / "tile.tga").string();
    CText2D text("Arial", 18);
    text.m_outline = true;
    text.m_outlineDx = text.m_outlineDy = 2;
    std::vector<std::unique_ptr<CNode2D>> nodes;
    // Mixes what a real scene holds: 70 text pictures and 280 images, 50 of them spinning, over
    // two layers. The multipliers scatter the nodes across the screen and give the same scene on
    // each run.
    for (int i = 0; i < 350; ++i) {
        auto node = std::make_unique<CNode2D>();
        if (i % 5 == 0)
            PaintIntoNodeCentred(&text, node.get(), "%d.%02d", i, i % 100);
        else
            node->SetImage(tile.c_str(), "");
        node->m_x = static_cast<float>((i * 37) % 1024);
        node->m_y = static_cast<float>((i * 53) % 1536);
        node->m_spin = (i % 7 == 0) ? 15.0f : 0.0f;
        node->m_opacity = (i % 3 == 0) ? 0.5f : 0.0f;
        AddToLayer(node.get(), i % 2 ? 1 : 30);
        nodes.push_back(std::move(node));
    }
    for (int i = 0; i < 5; ++i) {   // warm the driver's buffers
        device.BeginFrame();
        device.RenderFrame();
    }
    // The counter is reset before the flag goes on, so that setting up the nodes is not counted.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) {
        device.BeginFrame();
        device.RenderFrame();
    }
    // Counting stops before the checks, as GoogleTest may allocate memory itself.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(device.getDrawnNodeCount(), 350 + 1);   // and the console line
}

// The one test on the real clock: two seconds of paced frames of an empty scene.
TEST(VideoDevicePacingTest, PacesTo25FramesPerSecond)
{
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display (DISPLAY unset or unreachable): run under xvfb-run to draw";
    CEngine::get().setQuit(false);
    CVideoDevice& device = CVideoDevice::get();
    const IntRect rect{0, 0, 64, 64};
    ASSERT_TRUE(device.Create(kDeviceOpenGL, 64, 64, 32, false, 0, false, false, false, &rect));
    const std::int64_t start = CClock::nowMicros();
    int frames = 0;
    // Two seconds at 25 frames a second are 50 frames. The upper bound of 52 allows for the
    // unpaced start and for the last frame, which may begin just before the time is up.
    while (CClock::nowMicros() - start < 2000000) {
        device.BeginFrame();
        device.RenderFrame();
        ++frames;
    }
    device.Close();
    // Pacing never runs ahead of 25 a second; a machine busy with other tests may fall behind it,
    // which is the frame's cost and not the pacing's, so only a loose floor is checked.
    EXPECT_LE(frames, 52);
    EXPECT_GE(frames, 30);
}

// Close stores the window's corner when it lies on the screen. The second window spans -50 to 14,
// so a strip of it would still be visible, yet its negative left edge is enough for nothing to be
// stored.
TEST(VideoDeviceWindowTest, WindowCoordsStoredAtCloseOnlyWhenOnScreen)
{
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display (DISPLAY unset or unreachable): run under xvfb-run to draw";
    struct Case { int left, top; const char* stored; };
    const Case cases[] = {{30, 40, "30,40"}, {-50, 10, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Starts each case with fresh options, so that the "30,40" stored by the first cannot be
        // found by the second.
        CUserOptions::get().reset();
        CUserOptions::get().loadFromBytes("", "");
        CEngine::get().setQuit(false);
        const IntRect rect{c.left, c.top, c.left + 64, c.top + 64};
        ASSERT_TRUE(CVideoDevice::get().Create(kDeviceOpenGL, 64, 64, 32, false, 0, false, false, false, &rect));
        CVideoDevice::get().Close();
        const std::string* coords = CUserOptions::get().lookup("Window Coords", CUserOptions::kFile);
        if (c.stored) {
            ASSERT_NE(coords, nullptr);
            EXPECT_EQ(*coords, c.stored);
        } else {
            EXPECT_EQ(coords, nullptr);
        }
    }
    // The options are shared by the whole program, so the stored corner is dropped again.
    CUserOptions::get().reset();
}
