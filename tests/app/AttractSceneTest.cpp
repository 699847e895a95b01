// Attract over real pictures and the glass font from the built package, under X: outside live mode
// the shell's mode text stands on the message glass, in black outlined white, for the whole stay;
// in live mode the lamps chase (kept as a screenshot of the lamp rows laid out side by side).
#include "AttractTestSupport.h"

#include "app/GameMediaTable.h"

#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/PackageSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <vector>

using namespace attracttest;

namespace {

/// The rows of the game's media table that attract works on, ended by a null row.
std::vector<MediaDescription> attractRows()
{
    const std::string_view names[] = { "Glass#Message", "Glass#FontNo1", "Nudges#Nudges", "Nudges#Numbers",
                                       "Trail#Numbers", "Winplan100#Symbols", "ExitButton" };
    std::vector<MediaDescription> rows;
    for (const MediaDescription& row : kGameMediaTable)
        if (row.name && std::find(std::begin(names), std::end(names), row.name) != std::end(names))
            rows.push_back(row);
    rows.push_back(MediaDescription{});
    return rows;
}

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
    const std::filesystem::path folder = std::filesystem::path(TORBELLE_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    CVideoDevice::get().setFrameCapture(true);
    CVideoDevice::get().BeginFrame();
    CVideoDevice::get().RenderFrame();
    EXPECT_TRUE(CVideoDevice::get().saveScreenshot((folder / (std::string(name) + ".png")).string()));
    CVideoDevice::get().setFrameCapture(false);
}

std::vector<std::uint32_t> pixelsOf(CNode2D& node)
{
    int pitch = 0;
    const std::uint32_t* pixels = node.Lock(&pitch);
    std::vector<std::uint32_t> copy;
    if (!pixels)
        return copy;
    for (int y = 0; y < node.m_pictureHeight; ++y)
        copy.insert(copy.end(), pixels + y * pitch / 4, pixels + y * pitch / 4 + node.m_pictureWidth);
    node.Unlock();
    return copy;
}

class AttractSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CX11Window::isDisplayAvailable())
            GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
        const std::string package = std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";
        ASSERT_TRUE(std::filesystem::exists(package)) << package << " is made by the default build";
        CEngine::get().setQuit(false);
        CClock::setManual(true);
        const IntRect rect{0, 0, 1024, 768};
        ASSERT_TRUE(CVideoDevice::get().Create(kDeviceOpenGL, 1024, 768, 32, false, 0, false, false, false, &rect));
        SetPackageName(package.c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
        CMediaLibrary::get().setFactory(&m_factory);
        m_rows = attractRows();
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
        CVideoDevice::get().Close();
        SetPackageName(nullptr);
        SetPackagePassword(nullptr);
        CClock::setManual(false);
    }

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
    const std::vector<std::uint32_t> painted = pixelsOf(*glass);
    ASSERT_FALSE(painted.empty());

    // The same text in the same style, painted by hand, gives the same picture.
    CNode2D reference;
    PaintIntoNode(font, &reference, 333, 58, "%s", "demo");
    EXPECT_EQ(pixelsOf(reference), painted);

    for (int f = 0; f < 100; ++f) {
        CClock::advanceMs(40);
        ASSERT_TRUE(m_half->stepFrame());
    }
    EXPECT_TRUE(glass->m_visible);
    EXPECT_EQ(pixelsOf(*glass), painted);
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
