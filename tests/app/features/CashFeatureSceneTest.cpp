// Dode Vudu and Rovi Diraz on screen, from the built package: whole plays against the cabinet
// with the features' scene objects placed as the scene set-up places them, drawn every frame
// by the video device. Screenshots of each feature go to the build folder.
#include "tests/app/features/FeatureTestSupport.h"

#include "app/scene/GameLocators.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/TexturePack.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "tests/app/HarnessScene.h"
#include "tests/support/GameMediaRows.h"
#include "tests/support/NodePlace.h"
#include "tests/support/PackageScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace featuretest;
using playtest::HarnessScene;
using playtest::PlayHarness;
using scenetest::place;

namespace {

constexpr int kStart = 7;

bool overlap(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/// The rows of the two screens' glass, the two features and their sounds, in table order.
std::vector<MediaDescription> sceneRows()
{
    return scenetest::gameMediaRows({
        "Glass#Background", "TorbelleGlass#1", "TorbelleGlass#2", "Glass#Bank", "Glass#Credit", "Glass#Message",
        "Glass#FontNo1", "Glass#PopPanel", "CashGrab#Title", "CashGrab#Polo", "CashGrab#WheelItems", "Generic#WellDone",
        "Video#Display", "£2Coin#Flat", "LootShoot#Title", "LootShoot#£2", "LootShoot#TakeIt", "LootShoot#LeaveIt",
        "Sound#CashGrab*", "Sound#LootShoot*", "Sound#Tinkg", "Sound#Torbelle_CashWin", "Sound#CashRegister",
    });
}

class CashFeatureSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CX11Window::isDisplayAvailable())
            GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
        ASSERT_TRUE(m_scene.open()) << m_scene.failure();
        m_harness = std::make_unique<PlayHarness>();
        placeScene();
        resetGlassDisplays();
        ASSERT_TRUE(m_harness->begin());
    }

    void TearDown() override { m_harness.reset(); }

    /// The glass and the features' objects where the scene set-up puts them, in its order.
    void placeScene()
    {
        if (CNode2D* background = place("Glass#Background", 0, 512, 384, kAnchorCentre, kAnchorCentre, true, 1))
            background->m_over3D = false;
        if (CNode2D* video = place("Video#Display", 0, 512, 384, kAnchorCentre, kAnchorCentre, false, 1))
            video->m_over3D = false;
        place("TorbelleGlass#1", 0, 0, 0, kAnchorLeft, kAnchorTop, true, 30);
        place("TorbelleGlass#2", 0, 0, 1536, kAnchorLeft, kAnchorBottom, true, 30);
        place("Glass#Credit", 0, 730, 796, kAnchorLeft, kAnchorCentre, true, 30)->m_frameFunction = creditGlassFrame;
        place("Glass#Bank", 0, 210, 796, kAnchorLeft, kAnchorCentre, true, 30)->m_frameFunction = bankGlassFrame;
        place("Glass#Message", 0, 512, 804, kAnchorCentre, kAnchorCentre, true, 30)->m_frameFunction = messageGlassFrame;
        place("Glass#PopPanel", 0, 0, 768, kAnchorLeft, kAnchorTop, true, 30);
        place("CashGrab#Polo", 0, 512, 384, kAnchorCentre, kAnchorCentre, false, 30);
        for (int k = 0; k < kDodeVuduWheelTiles; ++k)
            place("CashGrab#WheelItems", k, 512, 384, kAnchorCentre, kAnchorCentre, false, 30);
        for (int i = 0; i < kRoviDirazCoins; ++i)
            place("£2Coin#Flat", i, 512, 384, kAnchorCentre, kAnchorCentre, false, 30);
        for (const char* name : { "LootShoot#TakeIt", "LootShoot#LeaveIt", "LootShoot#Title", "CashGrab#Title", "Generic#WellDone" }) {
            CNode2D* node = findImage(name);
            ASSERT_NE(node, nullptr) << name;
            node->m_visible = false;
            AddToLayer(node, 30);
        }
        place("LootShoot#£2", 0, 712, 40, kAnchorCentre, kAnchorCentre, false, 30);
    }

    PlayHarness& harness() { return *m_harness; }

    /// One frame of the main cycle: begin, the half's step, draw, clear the input edges.
    void frame() { ASSERT_TRUE(HarnessScene::frame(harness())); }
    bool frameUntil(const std::function<bool()>& done, double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 25.0 + 0.5) && !done(); ++i)
            frame();
        return done();
    }
    void frames(double seconds)
    {
        frameUntil([] { return false; }, seconds);
    }
    void tapStart()
    {
        harness().shell().inputLine(kStart, 1);
        frame();
        frame();
    }
    void screenshot(const std::string& name)
    {
        const std::filesystem::path path = scenetest::outputFolder("feature-test-output") / (name + ".png");
        EXPECT_TRUE(CVideoDevice::get().saveScreenshot(path.string())) << path;
    }
    bool playIntoFeature(FeatureKind kind, int prize)
    {
        if (!frameUntil([&] { return harness().state() == PlayState::Idle; }, 10.0))
            return false;
        armFeature(harness(), kind, prize);
        tapStart();
        if (!frameUntil([&] { return harness().state() == PlayState::FeatureAward; }, 20.0))
            return false;
        seedForOnePart(harness(), prize);
        const PlayState wanted = kind == FeatureKind::DodeVudu ? PlayState::CashGrab : PlayState::LootShoot;
        return frameUntil([&] { return harness().state() == wanted; }, 20.0);
    }

    const CashGrabState& wheel() { return harness().machine().cashGrab(); }
    const LootShootState& grid() { return harness().machine().lootShoot(); }

private:
    HarnessScene m_scene{ sceneRows() };
    std::unique_ptr<PlayHarness> m_harness;
};

} // namespace

TEST_F(CashFeatureSceneTest, DodeVuduDealsItsTilesTurnsStopsAndFlingsThem)
{
    ASSERT_TRUE(playIntoFeature(FeatureKind::DodeVudu, 1000));
    frames(0.6);
    screenshot("dodevudu-1-deal");
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        SCOPED_TRACE(k);
        const CNode2D* tile = findImage("CashGrab#WheelItems", k);
        EXPECT_TRUE(tile->hasPicture());
        EXPECT_STREQ(tile->m_name, kDodeVuduTiles[static_cast<std::size_t>(wheel().deal().tiles[static_cast<std::size_t>(k)])].texture);
    }
    ASSERT_TRUE(frameUntil([&] { return wheel().currentStep() == CashGrabState::Step::Turning; }, 2.0));
    frames(1.0);
    screenshot("dodevudu-2-turning");
    // The tiles sit on the wheel's circle, the highlighted one larger and white.
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        SCOPED_TRACE(k);
        const CNode2D* tile = findImage("CashGrab#WheelItems", k);
        EXPECT_NEAR(std::hypot(tile->m_x - 512.0f, tile->m_y - 384.0f), kDodeVuduRadius, 0.5f);
    }
    tapStart();
    ASSERT_TRUE(frameUntil([&] { return wheel().currentStep() == CashGrabState::Step::Showing; }, 5.0));
    // "WELL DONE!" shrinks from its full size over its first 0.25 s: clear of every tile throughout.
    const CNode2D* wellDone = findImage("Generic#WellDone");
    for (int f = 0; f < 8; ++f) {
        frame();
        SCOPED_TRACE(f);
        for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
            const CNode2D* tile = findImage("CashGrab#WheelItems", k);
            if (tile->m_visible && wellDone->m_visible) {
                EXPECT_FALSE(overlap(wellDone->m_drawnRect, tile->m_drawnRect)) << "tile " << k;
            }
        }
    }
    frames(0.2 - 8 / 25.0);
    screenshot("dodevudu-3-welldone");
    EXPECT_TRUE(findImage("Generic#WellDone")->m_visible);
    ASSERT_TRUE(frameUntil([&] { return harness().state() == PlayState::FeatureAward; }, 3.0));
    EXPECT_EQ(harness().game().flags().bankWinFigure, wheel().win());
    frames(0.4);
    screenshot("dodevudu-4-fling");
    ASSERT_TRUE(frameUntil([&] {
        for (int k = 0; k < kDodeVuduWheelTiles; ++k)
            if (findImage("CashGrab#WheelItems", k)->m_visible)
                return false;
        return true;
    }, 5.0)) << "every flung tile leaves the screen";
}

TEST_F(CashFeatureSceneTest, RoviDirazSpinsItsCoinsInOffersAndFliesThemToTheBank)
{
    ASSERT_TRUE(playIntoFeature(FeatureKind::RoviDiraz, 3000));
    CNode2D* coin = findImage("£2Coin#Flat", 0);
    const IntRect rest = coin->m_sourceRect;
    frames(0.4);
    screenshot("rovidiraz-1-spin-in");
    EXPECT_TRUE(coin->hasPicture());
    EXPECT_FALSE(coin->m_sourceRect == rest) << "the coin shows another picture of its spin";
    ASSERT_TRUE(frameUntil([&] { return grid().currentStep() == LootShootState::Step::Decision; }, 3.0));
    EXPECT_TRUE(coin->m_sourceRect == rest) << "at rest again";
    ASSERT_TRUE(frameUntil([&] {
        for (int i = 0; i < kRoviDirazCoins; ++i)
            if (grid().offer().values[static_cast<std::size_t>(i)] != 0)
                return findImage("£2Coin#Flat", i)->m_visible;
        return false;
    }, 1.0)) << "the lit coins blink";
    screenshot("rovidiraz-2-offer");
    EXPECT_STREQ(findImage("LootShoot#£2")->m_name, GameLocators::kTwoPoundLegend) << "every coin carries £2";
    // Each coin shows in the square whose top-left corner the grid gives, although its picture
    // is stored turned: the lower half of the square is gold, not the background or the title.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CVideoDevice::get().captureFrame(pixels, width, height));
    for (int i = 0; i < kRoviDirazCoins; ++i) {
        SCOPED_TRACE(i);
        const int x = (kRoviDirazLeft + kRoviDirazColumnStep * (i % kRoviDirazColumns) + 48) * width / 1024;
        const int y = (kRoviDirazTop + kRoviDirazRowStep * (i / kRoviDirazColumns) + 68) * height / 1536;
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
        EXPECT_GT((pixel >> 8) & 0xFF, 60u) << std::hex << pixel;
        EXPECT_LT(pixel & 0xFF, 100u) << std::hex << pixel;
    }
    ASSERT_TRUE(frameUntil([&] { return !grid().isLeaveShowing(); }, 2.0));
    frames(0.1);
    screenshot("rovidiraz-3-take-it");
    tapStart();
    ASSERT_EQ(grid().currentStep(), LootShootState::Step::Taking);
    ASSERT_TRUE(frameUntil([&] { return grid().currentStep() == LootShootState::Step::Arrivals; }, 3.0));
    frames(0.9);
    screenshot("rovidiraz-4-flight");
    ASSERT_TRUE(frameUntil([&] { return harness().state() == PlayState::FeatureAward; }, 6.0));
    screenshot("rovidiraz-5-banked");
    EXPECT_EQ(harness().game().flags().bankWinFigure, grid().totalTaken());
}

TEST_F(CashFeatureSceneTest, RoviDirazShowsAnOfferLargerThanTheGridAsAFigure)
{
    ASSERT_TRUE(playIntoFeature(FeatureKind::RoviDiraz, 13800));
    bool shown = false;
    for (int offer = 0; offer < kRoviDirazOffers && !shown; ++offer) {
        ASSERT_TRUE(frameUntil([&] { return grid().currentStep() == LootShootState::Step::Decision; }, 3.0));
        if (grid().offer().total <= kRoviDirazCoins * kRoviDirazCoinValue) {
            tapStart();   // LEAVE IT shows first
            continue;
        }
        frame();   // the message line paints after the frame that set it
        ASSERT_TRUE(frameUntil([] { return findImage("£2Coin#Flat", 0)->m_visible; }, 1.0)) << "the lit coins blink";
        screenshot("rovidiraz-6-large-offer");
        EXPECT_EQ(grid().offer().lit, kRoviDirazCoins);
        // Each coin shows what it carries, and the legend says the face counts, not £2.
        for (int i = 0; i < kRoviDirazCoins; ++i) {
            SCOPED_TRACE(i);
            const int carried = grid().offer().values[static_cast<std::size_t>(i)];
            char face[64];
            std::snprintf(face, sizeof face, GameLocators::kCoinFaceFormat, carried / kRoviDirazCoinValue - 2);
            TexturePackEntry entry;
            ASSERT_TRUE(ReadTexturePackEntry(carried > kRoviDirazCoinValue ? face : "Texpack.tid>>2 POUND SPIN_00000.tga", entry));
            const IntRect shown = findImage("£2Coin#Flat", i)->m_sourceRect;
            EXPECT_TRUE(shown == (IntRect{ entry.left, entry.top, entry.right, entry.bottom })) << carried;
        }
        EXPECT_STREQ(findImage("LootShoot#£2")->m_name, GameLocators::kFaceValueLegend);
        shown = true;
    }
    EXPECT_TRUE(shown) << "no offer above £70 was made";
}
