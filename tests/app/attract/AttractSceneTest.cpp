// Attract over real pictures and the glass font from the built package, under X: outside live mode
// the shell's mode text stands on the message glass, in black outlined white, for the whole stay;
// in live mode the lamps chase (kept as a screenshot of the lamp rows laid out side by side).
#include "AttractTestSupport.h"

#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "tests/support/GameMediaRows.h"
#include "tests/support/NodePicture.h"
#include "tests/support/PackageScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace attracttest;

namespace {

/// The lamp rows one above the other across a 1024 x 768 window, to be seen in a screenshot.
void layOutLamps()
{
    struct Row { const char* name; int count; float y; };
    const Row rows[] = { { "Trail#Numbers", 8, 80 }, { "Winplan100#Symbols", 8, 250 }, { "Nudges#Numbers", 4, 420 },
                         { "Nudges#Nudges", 1, 520 }, { "Glass#Message", 1, 660 } };
    for (const Row& row : rows)
        for (int i = 0; i < row.count; ++i)
            if (CNode2D* node = findImage(row.name, i)) {
                node->m_x = 70.0f + 126.0f * static_cast<float>(i) + (row.count == 1 ? 442.0f : 0.0f);
                node->m_y = row.y;
                AddToLayer(node, 1);
            }
}

void saveScreenshot(const char* name)
{
    CVideoDevice::get().setFrameCapture(true);
    CVideoDevice::get().BeginFrame();
    CVideoDevice::get().RenderFrame();
    EXPECT_TRUE(CVideoDevice::get().saveScreenshot((scenetest::outputFolder("screenshots") / (std::string(name) + ".png")).string()));
    CVideoDevice::get().setFrameCapture(false);
}

class AttractSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CX11Window::isDisplayAvailable())
            GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
        CClock::setManual(true);
        // One screen's worth, drawn 1:1: the lamp rows are laid out across it.
        ASSERT_TRUE(m_scene.open({ .width = 1024, .height = 768, .logicalWidth = 1024, .logicalHeight = 768, .audio = false }))
            << m_scene.failure();
        CMediaLibrary::get().setFactory(&m_factory);
        m_rows = scenetest::gameMediaRows({ "Glass#Message", "Glass#FontNo1", "Nudges#Nudges", "Nudges#Numbers",
                                            "Trail#Numbers", "Winplan100#Symbols", "ExitButton" });
        ASSERT_EQ(CMediaLibrary::get().Load(m_rows.data(), false), 24);
        layOutLamps();
    }
    void startGame(const char* mode)
    {
        m_shell = std::make_unique<ScriptedShell>(mode, Figures{});
        m_game = std::make_unique<GameContext>(m_shell->connect(), ReelThread::None);
        m_half = std::make_unique<AttractHalf>(*m_game);
    }
    void TearDown() override
    {
        m_half.reset();
        m_game.reset();
        m_shell.reset();
        CMediaLibrary::get().UnloadAll();
        CMediaLibrary::get().setFactory(nullptr);
        m_scene.close();
        CClock::setManual(false);
    }

    scenetest::PackageScene m_scene;
    CGraphicsMediaFactory m_factory;
    std::vector<MediaDescription> m_rows;   // the library points into them
    std::unique_ptr<ScriptedShell> m_shell;
    std::unique_ptr<GameContext> m_game;
    std::unique_ptr<AttractHalf> m_half;
};

} // namespace

TEST_F(AttractSceneTest, DemoModeTextStaysOnTheGlass)
{
    CText2D* font = findText("Glass#FontNo1");
    CNode2D* glass = findImage("Glass#Message");
    ASSERT_TRUE(font && glass);
    // The message line's own outline, which the mode text keeps aside.
    font->m_outline = true;
    font->m_outlineColour = 0xFFFFFF00;
    font->m_outlineDx = font->m_outlineDy = 2;

    startGame("demo");
    ASSERT_TRUE(m_half->begin());

    EXPECT_TRUE(glass->m_visible);
    EXPECT_EQ(font->m_fillColour, 0xFF000000u);
    EXPECT_TRUE(font->m_outline);
    EXPECT_EQ(font->m_outlineColour, 0xFFFFFFFFu);
    EXPECT_EQ(font->m_outlineDx, 3);
    EXPECT_EQ(font->m_outlineDy, 3);
    EXPECT_EQ(font->m_spareColours[0], 0xFFFFFF00u);
    EXPECT_EQ(font->m_spareInts[0], 1);
    EXPECT_EQ(font->m_spareInts[1], 2);
    EXPECT_EQ(font->m_spareInts[2], 2);
    EXPECT_LE(glass->m_pictureWidth, 333 + 1);
    EXPECT_LE(glass->m_pictureHeight, 58 + 1);
    const scenetest::Picture painted = scenetest::pictureOf(*glass);
    ASSERT_FALSE(painted.pixels.empty());

    // The same text in the same style, painted by hand, gives the same picture.
    CNode2D reference;
    PaintIntoNode(font, &reference, 333, 58, "%s", "demo");
    EXPECT_EQ(scenetest::pictureOf(reference), painted);

    for (int f = 0; f < 100; ++f) {
        CClock::advanceMs(40);
        ASSERT_TRUE(m_half->stepFrame());
    }
    EXPECT_TRUE(glass->m_visible);
    EXPECT_EQ(scenetest::pictureOf(*glass), painted);
    saveScreenshot("attract-demo-mode");
}

// Nine frames into live attract: the trail's fifth number dark, the nudge ladder's label dark (its
// numbers came first, from the top), the win plan flashing.
TEST_F(AttractSceneTest, LiveLampsChase)
{
    startGame("live");
    ASSERT_TRUE(m_half->begin());
    for (int f = 0; f < 9; ++f) {
        CClock::advanceMs(40);
        ASSERT_TRUE(m_half->stepFrame());
    }
    EXPECT_EQ(lampPattern("Trail#Numbers", 8), "11110111");
    EXPECT_EQ(lampPattern("Nudges#Numbers", 4) + lampPattern("Nudges#Nudges", 1), "11110");
    EXPECT_TRUE(findImage("ExitButton")->m_visible);
    saveScreenshot("attract-live-lamps");
}
