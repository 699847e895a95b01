// The scene as the set-up leaves it, over the real package: places, layers, groups, the video
// display's slot protocol, and a screenshot of the two screens at start-up.
#include "app/scene/GameLocators.h"
#include "app/scene/GameScene.h"
#include "app/scene/GameScenePlaces.h"
#include "app/scene/VideoDisplay.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "presentation/SceneLookup.h"
#include "tests/app/GameHarness.h"
#include "video/CVideoClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using gametest::GameHarness;

namespace {

// A missing node counts as not on the layer. An expected true therefore also proves that the node
// exists, while an expected false does not.
bool onLayer(const CNode2D* node, int layer)
{
    return node && CVideoDevice::get().layer(layer).contains(node);
}

std::vector<void*> groupMembers(const char* group)
{
    // The callback captures nothing, so it can only reach a list with static storage. The list is
    // cleared on each call and returned by value, which lets a caller keep the members of two
    // groups at once.
    static std::vector<void*> seen;
    seen.clear();
    CMediaLibrary::get().ForEachInGroup(group, [](void* member, float, int) { seen.push_back(member); }, 0, 0, 100);
    return seen;
}

// Finds the index-th entry of a name in the library's own order. The counter moves only on a name
// match: for index 1 the first match raises it from 0 to 1 and is passed over, and the second is
// returned. No match gives an empty string, which fails a comparison with a file name.
const char* locatorOf(const char* name, int index)
{
    int seen = 0;
    for (const MediaEntry& entry : CMediaLibrary::get().entries())
        if (std::strcmp(entry.name, name) == 0 && seen++ == index)
            return entry.locator;
    return "";
}

// All tests here share one harness, and with it one scene. What a test changes stays changed for
// the next, so a test that starts a clip must stop it again.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!harness().isReady())
            GTEST_SKIP() << harness().failure();
    }
    static GameHarness& harness() { return GameHarness::instance(); }
};

} // namespace

TEST_F(GameSceneTest, EveryObjectStandsWhereTheSetUpPutsIt)
{
    struct Case {
        const char* name;
        int index;
        float x, y;
        int layer;
    };
    // Buttons that take turns share a place, such as hold, held and nudge at index 2. The places
    // in a row lie 140 apart: index 0 at 374, index 1 at 514, index 2 at 654.
    std::vector<Case> cases{
        {"HoldButton", 2, 654, 1488, 30}, {"HeldButton", 2, 654, 1488, 30}, {"NudgeButton", 2, 654, 1488, 30},
        {"HoldButton", 0, 374, 1488, 30}, {"NudgeButton", 1, 514, 1488, 30}, {"BetUpButton", 0, 78, 1488, 30},
        {"StartButton", 0, 942, 1488, 30}, {"GambleButton", 0, 942, 1488, 30}, {"ExchangeButton", 0, 802, 1488, 30},
        {"CancelButton", 0, 78, 1488, 30}, {"CollectButton", 0, 78, 1488, 30}, {"TransferButton", 0, 802, 1488, 30},
        {"ExitButton", 0, 222, 1488, 30}, {"Stake50", 0, 131, 779, 30}, {"Stake100", 0, 75, 779, 30},
        {"Stake200", 0, 16, 779, 30}, {"Trail#Numbers", 3, 968, 1204, 30}, {"Trail#Fuses", 7, 852, 830, 30},
        {"Trail#Held", 0, 926, 807, 30}, {"Nudges#Nudges", 0, 74, 1345, 30}, {"Glass#Credit", 0, 730, 796, 30},
        {"Glass#Bank", 0, 210, 796, 30}, {"Glass#Message", 0, 512, 804, 30}, {"Glass#PopPanel", 0, 0, 768, 30},
        {"Rtp#Message", 0, 230, 735, 30}, {"TorbelleGlass#1", 0, 0, 0, 30}, {"TorbelleGlass#2", 0, 0, 1536, 30},
        {"Glass#Background", 0, 512, 384, 1}, {"Video#Display", 0, 512, 384, 1}, {"Repeat#Text", 0, 512, 569, 30},
        {"Repeat#TextYes", 0, 712, 646, 30}, {"Repeat#TextNo", 0, 312, 646, 30}, {"Winplan200#Back", 0, 0, 1320, 30},
    };
    // The remaining places come from the place tables. Trail numbers stand 2 to the right of their
    // table entry, while the fuses below are taken as they are.
    for (std::size_t i = 0; i < kTrailNumberPlaces.size(); ++i)
        cases.push_back({"Trail#Numbers", static_cast<int>(i), kTrailNumberPlaces[i].x + 2, kTrailNumberPlaces[i].y, 30});
    for (std::size_t i = 0; i < kTrailFusePlaces.size(); ++i)
        cases.push_back({"Trail#Fuses", static_cast<int>(i), kTrailFusePlaces[i].x, kTrailFusePlaces[i].y, 30});
    // The win plans of the three stakes lie over one another, so a single table serves all three
    // names.
    for (const char* symbols : {"Winplan#Symbols", "Winplan100#Symbols", "Winplan200#Symbols"})
        for (std::size_t i = 0; i < kWinPlanSymbolPlaces.size(); ++i)
            cases.push_back({symbols, static_cast<int>(i), kWinPlanSymbolPlaces[i].x, kWinPlanSymbolPlaces[i].y, 30});
    for (std::size_t i = 0; i < kNudgeNumberPlaces.size(); ++i)
        cases.push_back({"Nudges#Numbers", static_cast<int>(i), kNudgeNumberPlaces[i].x, kNudgeNumberPlaces[i].y, 30});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        const CNode2D* node = findImage(c.name, c.index);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->m_x, c.x);
        EXPECT_FLOAT_EQ(node->m_y, c.y);
        EXPECT_TRUE(onLayer(node, c.layer));
    }
    // Written out as a number because the loop above reads the table itself and would follow a
    // changed entry without failing.
    EXPECT_FLOAT_EQ(findImage("Trail#Numbers", 0)->m_x, 979);   // the table's 977 with 2 added
}

TEST_F(GameSceneTest, LayersGroupsAndFramesAreThoseOfTheSetUp)
{
    // Rows with a layer of their own keep it beside the one the set-up adds.
    for (const char* name : {"CashGrab#Title", "LootShoot#Title", "YouHaveWon#Figures"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(onLayer(findImage(name), 1));
        EXPECT_TRUE(onLayer(findImage(name), 30));
    }
    // The last index is checked as well as the first, so a set-up that adds only instance 0 to the
    // layer is noticed.
    EXPECT_TRUE(onLayer(findImage("YouHaveWon#Figures", 7), 30));
    EXPECT_FALSE(onLayer(findImage("Glass#Background"), 30));

    // The gamble symbol belongs to the table's group but not to the lit group, which keeps the
    // other nine. Counting 1 rather than just finding it also shows that it was not added twice.
    void* gamble = findImage("Winplan#Gamble");
    ASSERT_NE(gamble, nullptr);
    const std::vector<void*> tableGroup = groupMembers("Winplan(L)#Symbols");
    const std::vector<void*> litGroup = groupMembers("Winplan(L)#Group");
    EXPECT_EQ(std::count(tableGroup.begin(), tableGroup.end(), gamble), 1);
    EXPECT_EQ(std::count(litGroup.begin(), litGroup.end(), gamble), 0);
    EXPECT_EQ(litGroup.size(), 9u);
    EXPECT_EQ(groupMembers("Trail#Group").size(), 9u) << "eight numbers and the held lamp";
    EXPECT_EQ(groupMembers("Nudges#Group").size(), 5u);
    EXPECT_EQ(groupMembers("Repeat#Group").size(), 3u);
    EXPECT_EQ(groupMembers("Winplan100#Group").size(), 8u);

    CMediaLibrary& library = CMediaLibrary::get();
    EXPECT_EQ(library.CountOf("PoundSignAnimation"), 64);
    // Indices start at 0 and the files are numbered from 1, so index 7 is the eighth blast.
    EXPECT_STREQ(locatorOf("Sound#BombExplode", 7), "BombExplosion8.wav");
    EXPECT_STREQ(locatorOf("Sound#ReelStop", 1), "reel2.wav");
    EXPECT_EQ(findSound("Sound#BombExplode", 8), nullptr) << "no ninth blast, and never another object";
    for (int i = 0; i < 35; ++i)
        EXPECT_TRUE(onLayer(findImage("£1Coin#Flat", i), 30));

    const CNode2D* display = findImage("Video#Display");
    // The display finds its clip through a slot that holds the clip's address as an integer;
    // without it the frame function would have no clip to run.
    EXPECT_EQ(display->GetSlot(kVideoClipSlot), reinterpret_cast<std::intptr_t>(findClip("Video#Control")));
    EXPECT_EQ(display->m_frameFunction, &videoDisplayFrame);
    EXPECT_FALSE(display->m_over3D);
    // The display stays hidden until a clip is started through its start slot.
    EXPECT_FALSE(display->m_visible);
    EXPECT_FALSE(findImage("Glass#Background")->m_over3D);
    EXPECT_TRUE(findImage("Glass#Credit")->m_visible);
    EXPECT_EQ(findImage("Glass#Credit")->m_xAnchor, kAnchorLeft);
    EXPECT_FALSE(findImage("StartButton")->m_visible);
    EXPECT_EQ(harness().game().record().selectedStake, 100);
}

TEST_F(GameSceneTest, ScreenshotOfTheTwoScreensAtStartUp)
{
    // A few frames have to run first, so that there is a drawn picture to capture.
    harness().runFrames(3);
    const std::filesystem::path folder = std::filesystem::path(TORBELLE_BINARY_DIR) / "app-test-output";
    std::filesystem::create_directories(folder);
    const std::filesystem::path shot = folder / "scene-at-start.png";
    ASSERT_TRUE(harness().screenshot(shot.string()));
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CVideoDevice::get().captureFrame(pixels, width, height));
    EXPECT_EQ(width, GameHarness::kWindowWidth);
    EXPECT_EQ(height, GameHarness::kWindowHeight);
    // Counts distinct colours instead of comparing with a stored picture: a blank window gives 1,
    // while a few panels in flat colours stay well below 200.
    std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 200u) << "the glass, the title board and the panels are drawn";
}

TEST_F(GameSceneTest, VideoDisplayStartsStopsAndSizesItsPictureBySlots)
{
    CNode2D* display = findImage("Video#Display");
    CVideoClip* clip = findClip("Video#Control");
    ASSERT_NE(display, nullptr);
    ASSERT_NE(clip, nullptr);
    // A precondition for the size check below: if the table picture were already 1024 wide, a
    // display that never changed its picture would pass.
    ASSERT_NE(display->m_pictureWidth, 1024) << "the display starts with its table picture";

    // The slot carries the address of the locator, so the string has to live until the frame
    // function has read it.
    display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>(GameLocators::kYouHaveWonClip));
    // Called directly, so the effect of one call can be checked before further frames run.
    videoDisplayFrame(display);
    EXPECT_TRUE(display->m_visible);
    // The request is used up when it is served; left in place, it would start the clip again on
    // every frame.
    EXPECT_EQ(display->GetSlot(kVideoStartSlot), 0);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_FALSE(findImage("GamePlayTitle")->m_visible);
    EXPECT_EQ(display->m_pictureWidth, clip->getWidth()) << "a picture of the clip's size";
    EXPECT_EQ(display->m_pictureHeight, clip->getHeight());
    harness().runFrames(10);
    EXPECT_GT(clip->getFrameIndex(), 0) << "the display steps the clip every frame";

    // The same size again keeps the picture.
    const auto* picture = display->getTexture();
    // Both clips are 1024 by 768, so the second start finds a picture that already fits. The same
    // texture pointer shows that it was kept.
    display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>(GameLocators::kBonusRepeatClip));
    videoDisplayFrame(display);
    EXPECT_EQ(display->getTexture(), picture);

    display->SetSlot(kVideoStopSlot, 1);
    videoDisplayFrame(display);
    EXPECT_EQ(display->GetSlot(kVideoStopSlot), 0);
    EXPECT_FALSE(display->m_visible);
    EXPECT_FALSE(clip->isPlaying());

    // A clip that cannot be opened still shows the display, with its old picture.
    display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>("no such clip.avi"));
    // The request fails on opening, yet the display becomes visible with the texture it had, so a
    // caller can't take visibility as a sign that a clip is playing.
    videoDisplayFrame(display);
    EXPECT_TRUE(display->m_visible);
    EXPECT_EQ(display->getTexture(), picture);
    // Puts the shared display back to hidden for the tests that follow.
    display->SetSlot(kVideoStopSlot, 1);
    videoDisplayFrame(display);
}

// Another owner of the display (the Torbelle board) may give it another picture: the frames that
// follow go into the picture the display has then, never into the one it had when its clip
// started, which is gone.
TEST_F(GameSceneTest, VideoDisplayCopiesFramesIntoThePictureItHasNow)
{
    CNode2D* display = findImage("Video#Display");
    ASSERT_NE(display, nullptr);
    display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>(GameLocators::kYouHaveWonClip));
    videoDisplayFrame(display);
    // A texture pack picture with a transparent edge, from the engine's cache: nothing new is
    // made in the place of the blank picture the clip's start gave the display.
    ASSERT_TRUE(display->SetImage(GameLocators::kStar, nullptr));
    int pitch = 0;
    const std::uint32_t* before = display->Lock(&pitch);
    ASSERT_NE(before, nullptr);
    // The pixel is copied out while the picture is locked, because the pointer may not be used
    // after Unlock.
    const std::uint32_t cornerBefore = before[0];
    display->Unlock();
    // The top byte is the alpha. The corner must start below 0xFF, or the opaque value expected
    // later would prove nothing.
    ASSERT_LT(cornerBefore >> 24, 0xFFu) << "the star's corner is see-through";

    // The clip started above is still playing, so these frames copy its pictures into whatever the
    // display holds now.
    harness().runFrames(3);
    const std::uint32_t* after = display->Lock(&pitch);
    ASSERT_NE(after, nullptr);
    const std::uint32_t cornerAfter = after[0];
    display->Unlock();
    EXPECT_EQ(cornerAfter >> 24, 0xFFu) << "the clip's frames are copied into the new picture, opaque";

    display->SetSlot(kVideoStopSlot, 1);
    videoDisplayFrame(display);
}
