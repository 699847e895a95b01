// The presentation tests' scene: device, package, media table, game context and scene set-up.
#include "PresentationScene.h"

#include "audio/CAudio.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneLookup.h"
#include "presentation/TrailDisplay.h"
#include "presentation/TransientObjects.h"
#include "settings/CSavedVariables.h"
#include "tests/support/GameMediaRows.h"
#include "tests/support/PackageScene.h"

#include <array>

namespace presentationtest {

namespace fs = std::filesystem;

namespace {

// Opens the device and package and loads the media table once per suite, then gives each test a
// new game context, placed nodes and newly built reels. A frame moves the manual clock, ticks the
// reels and draws, in that order. The media nodes and sounds outlive a single test, so set-up puts
// the nodes it places back to a known state and teardown stops the sounds. If the suite cannot
// start, s_ready stays false and its tests are skipped.
CSoundVideoFactory g_soundsAndVideos;
// The factory holds a pointer to the sound and video factory above. Both live as long as the
// program, so the library can keep its pointer to this one through a whole suite.
CGraphicsMediaFactory g_factory{&g_soundsAndVideos};
scenetest::PackageScene g_scene;

// Entry i is the place of instance i, in the 1024 x 1536 logical screen. The y values fall from
// 1385 to 900, so the trail climbs from the bottom.
constexpr std::array<std::array<float, 2>, 8> kTrailPlaces{{
    {979, 1385}, {987, 1315}, {937, 1269}, {968, 1204}, {980, 1118}, {924, 1064}, {974, 993}, {939, 900},
}};
constexpr std::array<std::array<float, 2>, 8> kFusePlaces{{
    {955, 1343}, {1004, 1266}, {908, 1210}, {914, 1154}, {1007, 1064}, {916, 1004}, {1008, 926}, {852, 830},
}};
constexpr std::array<std::array<float, 2>, 4> kNudgePlaces{{{78, 1262}, {72, 1145}, {73, 1024}, {69, 911}}};

void place(const char* name, int index, float x, float y, int layer, bool visible)
{
    CNode2D* node = findImage(name, index);
    ASSERT_NE(node, nullptr) << name << " " << index;
    node->m_x = x;
    node->m_y = y;
    node->m_visible = visible;
    // The node is shared by all tests of the suite. Blink, opacity and frame function are reset so
    // that an effect begun in one test does not run on in the next.
    node->m_blinkPeriod = 0.0f;
    node->m_opacity = 0.0f;
    node->m_frameFunction = nullptr;
    node->RemoveAnimation(nullptr);
    AddToLayer(node, layer);
}

// The rows of the game's media table these tests use: every row of each name they look up, so
// instance numbers are the game's ("Sound#ReelStop" 1 is "reel2.wav"). The whole table takes
// seconds to load; these a fraction of one.
const std::vector<MediaDescription>& sceneTable()
{
    // The rows are picked out on the first call only and keep their address, so later suites load
    // from the same table.
    static const std::vector<MediaDescription> rows =
        scenetest::gameMediaRows({"Trail#*", "Nudges#*", "Sound#*", "TorbelleGlass#*", "Glass#Background"});
    return rows;
}

bool startSuite(int windowWidth, int windowHeight)
{
    CClock::setManual(true);
    scenetest::SceneWindow window;
    window.width = windowWidth;
    window.height = windowHeight;
    if (!g_scene.open(window))
        return false;
    // The factory has to be in place before Load, which uses it to make the objects, and the
    // device must already be open.
    CMediaLibrary::get().setFactory(&g_factory);
    return CMediaLibrary::get().Load(sceneTable().data(), false) > 0;
}

} // namespace

bool PresentationScene::s_ready = false;
// The small window is a quarter of the logical screen each way: 1024 / 4 = 256 and 1536 / 4 = 384.
int PresentationScene::s_windowWidth = 256;
int PresentationScene::s_windowHeight = 384;

void PresentationScene::SetUpTestSuite()
{
    // The sizes are set again here because FullSizeScene writes to the same static members.
    s_windowWidth = 256;
    s_windowHeight = 384;
    s_ready = startSuite(s_windowWidth, s_windowHeight);
}

void FullSizeScene::SetUpTestSuite()
{
    s_windowWidth = 1024;
    s_windowHeight = 1536;
    s_ready = startSuite(s_windowWidth, s_windowHeight);
}

void PresentationScene::TearDownTestSuite()
{
    // Media objects go first, while the factory and the device they belong to still exist.
    CMediaLibrary::get().UnloadAll();
    CMediaLibrary::get().setFactory(nullptr);
    g_scene.close();
    CClock::setManual(false);
    s_ready = false;
}

void PresentationScene::SetUp()
{
    if (!s_ready)
        GTEST_SKIP() << "Needs an X display (run under xvfb-run, as scripts/test does) and build/game/data2.vmz";
    // Every test starts from the same seed, so its random results do not depend on which tests ran
    // before it.
    CEngine::get().getRandom().setSeed(20240601);
    // The reels get no thread of their own; frame() ticks them, which keeps them in step with the
    // manual clock.
    m_game = std::make_unique<GameContext>(ShellLink::create(0, 16, 16), ReelThread::None);
    resetTrailDisplay();
    placeScene();
    buildReels();
    // From here on each device frame updates the trail display before drawing. TearDown has to
    // take this callback off again.
    CVideoDevice::get().ToggleBeforeFrame(updateTrailDisplay);
}

void PresentationScene::TearDown()
{
    // GoogleTest runs TearDown even after a skip in SetUp, and then there is no game or scene to
    // clear up.
    if (!s_ready)
        return;
    // Toggling takes the callback off; had a test taken it off already, the toggle put it back.
    if (CVideoDevice::get().ToggleBeforeFrame(updateTrailDisplay))
        CVideoDevice::get().ToggleBeforeFrame(updateTrailDisplay);
    // Sounds belong to the suite's library, so one left looping by probe or keepPlaying would
    // still be playing in the next test.
    for (const MediaEntry& entry : CMediaLibrary::get().entries())
        if (entry.type == MediaObjectType::Sound && entry.object)
            static_cast<CAudio*>(entry.object)->stop();
    // Transient objects and reels are released while the game context still exists.
    destroyTransients();
    releaseReels();
    CSavedVariables::get().clearBlocks();
    m_game.reset();
}

// The parts of the scene set-up the reels and the trail need, in its order.
void PresentationScene::placeScene()
{
    place("Glass#Background", 0, 512, 384, 1, true);
    findImage("Glass#Background")->m_over3D = false;
    place("TorbelleGlass#1", 0, 0, 0, 30, true);
    // The two glass images hang from opposite edges: this one starts at the top left corner, and
    // the second stands with its lower edge on y 1536, the bottom of the logical screen.
    findImage("TorbelleGlass#1")->m_xAnchor = kAnchorLeft;
    findImage("TorbelleGlass#1")->m_yAnchor = kAnchorTop;
    place("TorbelleGlass#2", 0, 0, 1536, 30, true);
    findImage("TorbelleGlass#2")->m_xAnchor = kAnchorLeft;
    findImage("TorbelleGlass#2")->m_yAnchor = kAnchorBottom;
    for (int i = 0; i < 8; ++i)
        place("Trail#Numbers", i, kTrailPlaces[i][0], kTrailPlaces[i][1], 30, false);
    place("Trail#Held", 0, 926, 807, 30, false);
    for (int i = 0; i < 8; ++i)
        place("Trail#Fuses", i, kFusePlaces[i][0], kFusePlaces[i][1], 30, false);
    for (int i = 0; i < 4; ++i)
        place("Nudges#Numbers", i, kNudgePlaces[i][0], kNudgePlaces[i][1], 30, false);
    place("Nudges#Nudges", 0, 74, 1345, 30, false);
}

void PresentationScene::frame()
{
    // The clock moves first, so the reels and the drawing see the same new time. At 40 ms a frame,
    // 25 frames make one second.
    CClock::advanceMs(kFrameMs);
    m_game->reels().tick();
    CVideoDevice& device = CVideoDevice::get();
    ASSERT_TRUE(device.BeginFrame());
    ASSERT_TRUE(device.RenderFrame());
}

void PresentationScene::frames(int count)
{
    for (int i = 0; i < count; ++i)
        frame();
}

ShellValues& PresentationScene::shellValues()
{
    // The shell hands its values out as const. The cast writes to the very object that the game
    // reads, so a change shows at its next read.
    return const_cast<ShellValues&>(m_game->shell().values());
}

CAudio* PresentationScene::probe(const char* name, int index)
{
    CAudio* sound = findSound(name, index);
    if (sound) {
        sound->playLooping();
        sound->pause();
    }
    return sound;
}

bool PresentationScene::wasPlayed(const char* name, int index)
{
    const CAudio* sound = findSound(name, index);
    // Tells whether the sound is playing now, not whether it ever was. A short sound not armed by
    // probe could have ended already, and a sound that is not found counts as not played.
    return sound && sound->isPlaying();
}

CAudio* PresentationScene::keepPlaying(const char* name, int index)
{
    CAudio* sound = findSound(name, index);
    if (sound)
        sound->playLooping();
    return sound;
}

std::vector<std::uint32_t> PresentationScene::capture(int& width, int& height)
{
    CVideoDevice& device = CVideoDevice::get();
    device.setFrameCapture(true);
    // Capturing plays one more frame, so the clock and the reels are 40 ms further on afterwards.
    // Capture is switched on for this frame alone.
    frame();
    device.setFrameCapture(false);
    std::vector<std::uint32_t> pixels;
    device.captureFrame(pixels, width, height);
    return pixels;
}

fs::path PresentationScene::outputFolder()
{
    return scenetest::outputFolder("presentation-test-output");
}

void PresentationScene::screenshot(const std::string& name)
{
    CVideoDevice::get().saveScreenshot((outputFolder() / (name + ".png")).string());
}

} // namespace presentationtest
