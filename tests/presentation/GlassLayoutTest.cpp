// The two screens as the scene set-up places them, from the built package: what the glass
// displays paint fits their boxes on the pop panel, and the pieces of the glass that share the
// screens do not run into each other. Screenshots go to the build folder.
#include "PresentationTestSupport.h"

#include "graphics/CNode2D.h"
#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "presentation/WinPlanPanel.h"
#include "rules/WinPlan.h"
#include "tests/support/GameMediaRows.h"
#include "tests/support/NodePicture.h"
#include "tests/support/NodePlace.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using scenetest::Picture;
using scenetest::pictureOf;
using scenetest::place;

// Places the glass of both screens from the game's own media rows, renders it and measures whether
// pieces run into each other. A placed piece is its picture plus the rectangle it was last drawn
// in, and two pieces collide where both paint the same screen pixel. The tests place the scene,
// switch on what they need, render with frames() and only then measure, because the drawn
// rectangles come from the last frame. Names, positions and visibility live in the shared scene
// nodes, so the helpers work through lookups by name.
constexpr std::array<std::array<int, 2>, 8> kTrailPlaces{{
    {979, 1385}, {987, 1315}, {937, 1269}, {968, 1204}, {980, 1118}, {924, 1064}, {974, 993}, {939, 900},
}};
// The same eight places serve the row sprites of every stake's panel.
constexpr std::array<std::array<int, 2>, 8> kWinPlanPlaces{{
    {139, 1393}, {226, 1393}, {316, 1388}, {399, 1393}, {480, 1393}, {577, 1393}, {692, 1393}, {848, 1388},
}};
constexpr std::array<std::array<int, 2>, 4> kNudgePlaces{{{78, 1262}, {72, 1145}, {73, 1024}, {69, 911}}};
constexpr int kButtonY = 1488;
constexpr int kOpaque = 32;   // alpha from which a pixel counts as painted

/// A placed picture: its pixels and the screen rectangle it was last drawn in.
struct Placed {
    Picture picture;
    IntRect rect;

    /// Whether the picture paints the screen pixel (x, y).
    bool paints(int x, int y) const
    {
        // The right and bottom edges are exclusive. Points outside return here, so the divisions
        // below never meet an empty rectangle, and an empty picture is never indexed.
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom || picture.width == 0)
            return false;
        // Maps the screen pixel to the picture pixel under it, which allows for scaled nodes: 10
        // px into a 100 px wide rectangle that shows a 50 px wide picture is column 10 * 50 / 100
        // = 5.
        const int px = (x - rect.left) * picture.width / rect.width();
        const int py = (y - rect.top) * picture.height / rect.height();
        return (picture.pixels[static_cast<std::size_t>(py) * picture.width + px] >> 24) >= kOpaque;
    }
    /// The rectangle of the pixels it paints.
    IntRect painted() const
    {
        // Starts inside out, so the first painted pixel sets all four sides. A picture that paints
        // nothing keeps the inverted rectangle and gets a width that is not positive.
        IntRect r{rect.right, rect.bottom, rect.left, rect.top};
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (paints(x, y))
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
        return r;
    }
};

/// Screen pixels both pictures paint.
int overlap(const Placed& a, const Placed& b)
{
    int count = 0;
    // Only the common part of the two rectangles is scanned; if they are disjoint the loops do not
    // run and the result is 0.
    for (int y = std::max(a.rect.top, b.rect.top); y < std::min(a.rect.bottom, b.rect.bottom); ++y)
        for (int x = std::max(a.rect.left, b.rect.left); x < std::min(a.rect.right, b.rect.right); ++x)
            count += a.paints(x, y) && b.paints(x, y);
    return count;
}

class GlassLayoutTest : public prestest::SceneTest {
protected:
    void SetUp() override
    {
        // The window size has to be set before the base SetUp, which builds the scene with it; the
        // capture is switched on afterwards, when the device is up.
        m_windowWidth = 1024;
        m_windowHeight = 1536;
        SceneTest::SetUp();
        CVideoDevice::get().setFrameCapture(true);
    }
    void TearDown() override
    {
        // Capture goes off before the base class takes the scene down, the reverse of SetUp.
        CVideoDevice::get().setFrameCapture(false);
        SceneTest::TearDown();
    }
    /// The game's own rows of what the two screens' glass shows, in table order.
    const MediaDescription* table() const override { return m_rows.data(); }
    static std::vector<MediaDescription> glassRows()
    {
        return scenetest::gameMediaRows({
            "Glass#Background", "TorbelleGlass#1", "TorbelleGlass#2", "Glass#Bank", "Glass#Credit", "Glass#Message",
            "Glass#FontNo1", "Glass#PopPanel", "Rtp#Message", "Nudges#Nudges", "Nudges#Numbers", "Trail#Held",
            "Trail#Numbers", "Winplan#Back", "Winplan100#Back", "Winplan200#Back", "Winplan#Symbols",
            "Winplan100#Symbols", "Winplan200#Symbols", "GamePlayTitle", "LootShoot#Title", "LootShoot#£2",
            "HoldButton", "HeldButton", "StartButton", "CancelButton", "NudgeButton", "TransferButton", "ExitButton",
            "BetUpButton", "Stake50", "Stake100", "Stake200",
        });
    }

    /// The glass of both screens as the scene set-up leaves it (without the reels and the video).
    void placeScene()
    {
        if (CNode2D* background = place("Glass#Background", 0, 512, 384, kAnchorCentre, kAnchorCentre, true, 1))
            background->m_over3D = false;
        place("TorbelleGlass#1", 0, 0, 0, kAnchorLeft, kAnchorTop, true);
        place("TorbelleGlass#2", 0, 0, 1536, kAnchorLeft, kAnchorBottom, true);
        for (const char* back : {"Winplan#Back", "Winplan100#Back", "Winplan200#Back"})
            place(back, 0, 0, 1320, kAnchorLeft, kAnchorTop);
        // The display is painted once by hand before it is made visible, so its first drawn frame
        // already has a picture.
        place("Glass#Credit", 0, 730, 796, kAnchorLeft)->m_frameFunction = creditGlassFrame;
        creditGlassFrame(findImage("Glass#Credit"));
        findImage("Glass#Credit")->m_visible = true;
        place("Glass#Bank", 0, 210, 796, kAnchorLeft)->m_frameFunction = bankGlassFrame;
        bankGlassFrame(findImage("Glass#Bank"));
        findImage("Glass#Bank")->m_visible = true;
        place("Glass#Message", 0, 512, 804, kAnchorCentre, kAnchorCentre, true)->m_frameFunction = messageGlassFrame;
        place("Glass#PopPanel", 0, 0, 768, kAnchorLeft, kAnchorTop, true);
        place("Rtp#Message", 0, 230, 735, kAnchorLeft, kAnchorTop, true)->m_frameFunction = rtpGlassFrame;
        for (std::size_t i = 0; i < kTrailPlaces.size(); ++i)
            place("Trail#Numbers", static_cast<int>(i), kTrailPlaces[i][0], kTrailPlaces[i][1]);
        place("Trail#Held", 0, 926, 807);
        // Each stake gets an empty group that is then filled with its eight sprites. The panel's
        // groups must exist before showWinPlanPanel is called below.
        for (const StakeMedia& panel : kStakeMedia) {
            CMediaLibrary::get().AddGroup(panel.panelGroup, nullptr, 0);
            for (std::size_t i = 0; i < kWinPlanPlaces.size(); ++i)
                CMediaLibrary::get().AddToGroup(
                    panel.panelGroup, place(panel.rowSprites, static_cast<int>(i), kWinPlanPlaces[i][0], kWinPlanPlaces[i][1]));
        }
        for (std::size_t i = 0; i < kNudgePlaces.size(); ++i)
            place("Nudges#Numbers", static_cast<int>(i), kNudgePlaces[i][0], kNudgePlaces[i][1]);
        place("Nudges#Nudges", 0, 74, 1345);
        place("GamePlayTitle", 0, 512, 384, kAnchorCentre, kAnchorCentre, true, 1);
        place("LootShoot#Title", 0, 362, 40);
        place("LootShoot#£2", 0, 712, 40);
        place("BetUpButton", 0, 78, kButtonY);
        // The three reel positions are 140 px apart: 374, 514 and 654. Hold, Held and Nudge share
        // them, as they are alternatives for one reel.
        for (int i = 0; i < 3; ++i) {
            place("HoldButton", i, 374 + 140 * i, kButtonY);
            place("HeldButton", i, 374 + 140 * i, kButtonY);
            place("NudgeButton", i, 374 + 140 * i, kButtonY);
        }
        place("StartButton", 0, 942, kButtonY);
        // Cancel has the same place as Bet Up, so the two are not meant to be up together;
        // showEverything shows Bet Up only.
        place("CancelButton", 0, 78, kButtonY);
        place("TransferButton", 0, 802, kButtonY);
        place("ExitButton", 0, 222, kButtonY);
        place("Stake50", 0, 131, 779, kAnchorLeft, kAnchorTop);
        place("Stake100", 0, 75, 779, kAnchorLeft, kAnchorTop);
        place("Stake200", 0, 16, 779, kAnchorLeft, kAnchorTop);
        // The stake must be set before the call, since the panel is chosen from the record.
        record().selectedStake = 100;
        showWinPlanPanel();
    }

    // Filled while the fixture is constructed, so the rows are ready when the base SetUp asks for
    // table(). That pointer leads into this vector, which must not be changed afterwards.
    std::vector<MediaDescription> m_rows = glassRows();

    void frames(int count)
    {
        CVideoDevice& device = CVideoDevice::get();
        for (int i = 0; i < count; ++i) {
            // A failed assertion leaves only this helper; the calling test goes on and will
            // measure rectangles from an older frame.
            ASSERT_TRUE(device.BeginFrame());
            ASSERT_TRUE(device.RenderFrame());
            advanceSeconds(0.04);
        }
    }
    void screenshot(const std::string& name)
    {
        CVideoDevice::get().saveScreenshot((prestest::outputFolder() / (name + ".png")).string());
    }

    // The rectangle dates from the last rendered frame, so after a node is shown, moved or scaled,
    // frames() has to run before this is called.
    Placed placed(const char* name, int index = 0)
    {
        CNode2D* node = findImage(name, index);
        return {pictureOf(*node), node->m_drawnRect};
    }
    /// Everything the screens can show at once, shown, with the glass figures at their widest.
    void showEverything()
    {
        // 123450 is painted as 1234.50 and 88888 as 888.88, wide figures that put the windows to
        // the test.
        figures().credit = 123450;
        figures().bank = 88888;
        figures().returnPercentage = 78;
        for (int i = 0; i < 8; ++i)
            findImage("Trail#Numbers", i)->m_visible = true;
        for (const char* name : {"Trail#Held", "Nudges#Nudges", "LootShoot#Title", "LootShoot#£2", "BetUpButton",
                                 "StartButton", "TransferButton", "ExitButton"})
            findImage(name)->m_visible = true;
        for (int i = 0; i < 4; ++i)
            findImage("Nudges#Numbers", i)->m_visible = true;
        for (int i = 0; i < 3; ++i)
            findImage("HoldButton", i)->m_visible = true;
        for (const char* name : {"LootShoot#Title", "LootShoot#£2"})
            findImage(name)->m_scaleX = findImage(name)->m_scaleY = 0.5f;   // where Rovi Diraz leaves them
        // The negative time keeps the message up however many frames follow.
        showMessage(-1.0f, "INSERT %dp FOR CREDIT", 30);
    }
};

} // namespace

TEST_F(GlassLayoutTest, ScreensAtStartUpAndWithEverythingShown)
{
    placeScene();
    figures().returnPercentage = 78;
    showMessage(-1.0f, "INSERT %dp FOR CREDIT", 30);
    frames(3);
    screenshot("glass-start");
    showEverything();
    // Shown nodes get their rectangles, and the displays their new figures, only by rendering, so
    // this comes before all the measuring below.
    frames(3);
    screenshot("glass-everything");

    // The displays paint under the pop panel: all they paint must show through its windows.
    const Placed pop = placed("Glass#PopPanel");
    const Placed message = placed("Glass#Message"), credit = placed("Glass#Credit"), bank = placed("Glass#Bank");
    // An unpainted credit would overlap nothing and pass the checks below without proving
    // anything, so its width is checked first.
    EXPECT_GT(credit.painted().width(), 90) << "1234.50 is painted";
    EXPECT_EQ(overlap(credit, pop), 0) << "1234.50 runs out of the credit window";
    EXPECT_EQ(overlap(bank, pop), 0) << "888.88 runs out of the bank window";
    EXPECT_EQ(overlap(message, pop), 0) << "the message runs out of its window";
    EXPECT_EQ(overlap(message, credit), 0) << "the message runs over the credit";
    EXPECT_EQ(overlap(message, bank), 0) << "the message runs over the bank";
    EXPECT_EQ(overlap(credit, placed("Trail#Held")), 0);

    EXPECT_EQ(overlap(placed("TorbelleGlass#1"), placed("GamePlayTitle")), 0) << "the logo plate and the title board";
    EXPECT_EQ(overlap(placed("TorbelleGlass#1"), placed("LootShoot#£2")), 0) << "the logo plate and the Rovi Diraz sign";
    EXPECT_EQ(overlap(placed("TorbelleGlass#1"), placed("LootShoot#Title")), 0) << "the frame and the Rovi Diraz title";
    // Starting j at i + 1 compares each pair once and no lamp with itself: 28 pairs for 8 lamps.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            EXPECT_EQ(overlap(placed("Trail#Numbers", i), placed("Trail#Numbers", j)), 0) << "trail lamps " << i + 1 << " and " << j + 1;
    EXPECT_EQ(overlap(placed("Nudges#Nudges"), placed("Nudges#Numbers", 0)), 0);
}

// The label stays in place while the first tile changes with the stake, so the check is repeated
// for each panel after switching it and rendering a frame.
TEST_F(GlassLayoutTest, NudgesLabelClearsTheFirstTileOfEveryPanel)
{
    placeScene();
    findImage("Nudges#Nudges")->m_visible = true;
    for (const StakeMedia& panel : kStakeMedia) {
        SCOPED_TRACE(panel.stake);
        record().selectedStake = panel.stake;
        showWinPlanPanel();
        frames(1);
        const Placed tile = placed(panel.rowSprites, 0);
        // A tile that was never drawn would have an empty rectangle and an overlap of 0, so this
        // guards the check after it.
        ASSERT_GT(tile.rect.width(), 0);
        EXPECT_EQ(overlap(placed("Nudges#Nudges"), tile), 0);
    }
}

TEST_F(GlassLayoutTest, SixthTrailLampStandsClearOfTheWinLineArrow)
{
    placeScene();
    // Indexes start at 0, so 5 is the sixth lamp.
    findImage("Trail#Numbers", 5)->m_visible = true;
    frames(1);
    const Placed glass = placed("TorbelleGlass#2"), lamp = placed("Trail#Numbers", 5);
    // The arrow's red fill, on the glass around the lamp (the glass's own unlit lamp is dark).
    auto arrowPixels = [&](int margin) {
        const IntRect r = lamp.painted();
        int count = 0;
        for (int y = r.top - margin; y < r.bottom + margin; ++y)
            for (int x = r.left - margin; x < r.right + margin; ++x) {
                if (!glass.paints(x, y))
                    continue;
                const Picture& p = glass.picture;
                // The same mapping as in Placed::paints, which has already confirmed that the
                // point lies inside the glass.
                const int px = (x - glass.rect.left) * p.width / glass.rect.width();
                const int py = (y - glass.rect.top) * p.height / glass.rect.height();
                const std::uint32_t argb = p.pixels[static_cast<std::size_t>(py) * p.width + px];
                count += ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 80 && (argb & 0xFF) < 80;
            }
        return count;
    };
    // The wide margin proves that the colour test does find the arrow; without it, the 0 for the
    // narrow margin could simply mean that nothing matched. Together they put the nearest red more
    // than 3 px but no more than 24 px from the lamp's box.
    EXPECT_GT(arrowPixels(24), 0) << "the arrow is near";
    EXPECT_EQ(arrowPixels(3), 0) << "lamp 6 touches the win line arrow";
}
