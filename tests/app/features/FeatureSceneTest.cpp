// The features over the real package under X, played from a spin against the cabinet: the
// award's clips and its "you have won" figures, the Torbelle board with its blast and coins, the
// trail bonus on the message line and the trail lamps. Screenshots of each are kept under
// build/screenshots/features; steady frames, drawn, allocate nothing (the message line paints
// each new name of the trail bonus into a picture of its own size, which is the glass's concern).
#include "tests/app/PlayHarness.h"

#include "app/features/FeatureVideo.h"
#include "app/scene/VideoDisplay.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/CMediaLibrary.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "rules/ReelStrips.h"
#include "rules/TrailRules.h"
#include "rules/features/FeatureSplit.h"
#include "rules/features/FeatureTables.h"
#include "rules/features/TorbelleBoard.h"
#include "rules/features/TorbellePlan.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameMediaRows.h"
#include "tests/support/PackageScene.h"
#include "video/CSoundVideoFactory.h"
#include "video/CVideoClip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace playtest;
using AwardStep = FeatureAwardState::Step;
using BonusStep = TorbelleBonusState::Step;
using TrailStep = TrailBonusState::Step;

namespace {

constexpr int kStart = 7;
constexpr int kTorbelle = static_cast<int>(FeatureKind::TorbelleBonus);
constexpr int kBackLayer = 1;
constexpr int kTopLayer = 30;

// The rows of the game's media table the features work with, ended by a null row.
std::vector<MediaDescription> featureRows()
{
    return scenetest::gameMediaRows({
        "Glass#Background", "TorbelleGlass#1", "TorbelleGlass#2", "Glass#Bank", "Glass#Credit", "Glass#Message",
        "Glass#FontNo1", "Glass#PopPanel", "Trail#Held", "Trail#Numbers", "GamePlayTitle", "YouHaveWon#Figures",
        "LootShoot#£2", "£1Coin#Flat", "StartButton", "Video#Display", "Video#Control", "Sound#YouHaveWon",
        "Sound#TrailWin", "Sound#FeatureRepeat", "Sound#TorbelleMusic", "Sound#CashGrabMusic", "Sound#LootShootMusic",
        "Sound#Torbelle_CashWin", "Sound#Torbelle_Arrow", "Sound#Torbelle_End", "Sound#Torbelle_Spin",
        "Sound#Torbelle_SpinStopping", "Sound#Torbelle_PressStart", "Sound#ReelGambleLose",
        "Sound#TrailBonusPickNoise", "Sound#TrailBonusSelectNoise",
    });
}

// Finds the index-th loaded node of that name and puts it on the layer. The result is null when
// the media did not load or has fewer copies, so callers test it before setting anchors or frame
// functions.
CNode2D* place(const char* name, int index, float x, float y, int layer, bool shown)
{
    CNode2D* node = findImage(name, index);
    if (!node)
        return nullptr;
    node->m_x = x;
    node->m_y = y;
    node->m_visible = shown;
    AddToLayer(node, layer);
    return node;
}

// The objects placed as the scene set-up places them.
void placeFeatureObjects()
{
    if (CNode2D* back = place("Glass#Background", 0, 512, 384, kBackLayer, true))
        back->m_over3D = false;
    if (CNode2D* display = place("Video#Display", 0, 512, 384, kBackLayer, false)) {
        display->m_over3D = false;
        // The slot holds an integer, so the clip's pointer is cast to fit. The frame function is
        // set after it, once the display has its clip.
        display->SetSlot(kVideoClipSlot, reinterpret_cast<std::intptr_t>(findClip("Video#Control")));
        display->m_frameFunction = videoDisplayFrame;
    }
    if (CNode2D* glass = place("TorbelleGlass#1", 0, 0, 0, kTopLayer, true))
        glass->m_xAnchor = kAnchorLeft, glass->m_yAnchor = kAnchorTop;
    if (CNode2D* glass = place("TorbelleGlass#2", 0, 0, 1536, kTopLayer, true))
        glass->m_xAnchor = kAnchorLeft, glass->m_yAnchor = kAnchorBottom;
    if (CNode2D* credit = place("Glass#Credit", 0, 730, 796, kTopLayer, true))
        credit->m_xAnchor = kAnchorLeft, credit->m_frameFunction = creditGlassFrame;
    if (CNode2D* bank = place("Glass#Bank", 0, 210, 796, kTopLayer, true))
        bank->m_xAnchor = kAnchorLeft, bank->m_frameFunction = bankGlassFrame;
    if (CNode2D* message = place("Glass#Message", 0, 512, 804, kTopLayer, true))
        message->m_frameFunction = messageGlassFrame;
    if (CNode2D* pop = place("Glass#PopPanel", 0, 0, 768, kTopLayer, true))
        pop->m_xAnchor = kAnchorLeft, pop->m_yAnchor = kAnchorTop;
    // The group starts with no members and has to exist before the lamps below are added to it.
    CMediaLibrary::get().AddGroup("Trail#Group", nullptr, 0);
    // Y grows downwards, so lamp 0 is lowest at 1385 and lamp 7 highest at 900. The index is the
    // lamp's order on the trail, which the trail test relies on when it compares lamps with a
    // count.
    constexpr float kTrailPlaces[8][2] = { { 979, 1385 }, { 987, 1315 }, { 937, 1269 }, { 968, 1204 },
                                           { 980, 1118 }, { 924, 1064 }, { 974, 993 },   { 939, 900 } };
    for (int i = 0; i < 8; ++i)
        if (CNode2D* number = place("Trail#Numbers", i, kTrailPlaces[i][0], kTrailPlaces[i][1], kTopLayer, false))
            CMediaLibrary::get().AddToGroup("Trail#Group", number);
    if (CNode2D* held = place("Trail#Held", 0, 926, 807, kTopLayer, false))
        CMediaLibrary::get().AddToGroup("Trail#Group", held);
    // The number of coins is asked of the library, so this loop follows the media table if that
    // row's count changes.
    for (int i = 0; i < CMediaLibrary::get().CountOf("£1Coin#Flat"); ++i)
        place("£1Coin#Flat", i, 0, 0, kTopLayer, false);
    for (int i = 0; i < 8; ++i)
        place("YouHaveWon#Figures", i, 512, 500, kTopLayer, false);
    place("LootShoot#£2", 0, 0, 0, kTopLayer, false);
    place("StartButton", 0, 942, 1488, kTopLayer, false);
}

// The lowest row of a pack entry's picture with any ink in it.
int inkBottomOf(const char* locator)
{
    // Rows are scanned from the top and the last hit is kept, so the result is the lowest row. Ink
    // means a top byte above 0x40, which leaves out faint edges. The pitch is in bytes and is
    // divided by 4 to step over 32-bit pixels. If the lock gives no pixels, or nothing passes the
    // threshold, the result is -1.
    CNode2D node(locator);
    int pitch = 0;
    const std::uint32_t* pixels = node.Lock(&pitch);
    int bottom = -1;
    for (int y = 0; pixels && y < node.m_pictureHeight; ++y)
        for (int x = 0; x < node.m_pictureWidth; ++x)
            if ((pixels[y * (pitch / 4) + x] >> 24) > 0x40)
                bottom = y;
    node.Unlock();
    return bottom;
}

// The package scene, the media and the placed nodes are shared by the whole suite, while each test
// gets a new PlayHarness. Changes a test makes to a node therefore stay for the next one.
class FeatureSceneTest : public ::testing::Test {
protected:
    // The clock is made manual before the scene opens. s_ready stays false if the scene does not
    // open or no row loads, and each test then skips itself.
    static void SetUpTestSuite()
    {
        CClock::setManual(true);
        if (!s_scene.open())
            return;
        CMediaLibrary::get().setFactory(&s_factory);
        s_rows = featureRows();
        s_ready = CMediaLibrary::get().Load(s_rows.data(), false) > 0;
        if (s_ready)
            placeFeatureObjects();
    }

    // This checks the scene and not s_ready, because a scene that opened but loaded no media still
    // has to be closed. The media goes first, while its factory is still set and the scene still
    // open.
    static void TearDownTestSuite()
    {
        if (!s_scene.isOpen())
            return;
        CMediaLibrary::get().UnloadAll();
        CMediaLibrary::get().setFactory(nullptr);
        s_scene.close();
    }

    // A skip or a failed assertion here keeps the test body from running, so a body can rely on a
    // harness that has reached Idle, within 50 frames.
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "needs an X display (xvfb-run) and the built package";
        resetGlassDisplays();
        m_harness = std::make_unique<PlayHarness>();
        ASSERT_TRUE(m_harness->begin());
        ASSERT_TRUE(runUntil([&] { return m_harness->state() == PlayState::Idle; }, 2.0));
    }

    // After a skip there is no harness, and the reset then does nothing.
    void TearDown() override { m_harness.reset(); }

    // The main cycle's frame: begin, one step of the play, draw, clear the input edges.
    bool frame()
    {
        CVideoDevice::get().BeginFrame();
        const bool going = m_harness->frame();
        CVideoDevice::get().RenderFrame();
        // Edges are cleared last, after the play step has had its chance to read them, so a press
        // lasts for one step only.
        CInputs::get().ClearEdges();
        return going;
    }

    /// Frames that nothing on screen is waited for in (no clip playing, no screenshot to come)
    /// may go undrawn, which keeps the test quick.
    enum class Drawn { Yes, No };

    // Time is counted in frames at 25 a second: 2.0 seconds is at most 50 frames, and fractions
    // are cut off. The condition is tested before each frame and once more after the last, so one
    // that already holds plays no frame. It may also act, and several tests press start from
    // inside it. A condition that is never true simply plays out the whole time.
    bool runUntil(const std::function<bool()>& done, double seconds, Drawn drawn = Drawn::Yes)
    {
        for (int i = 0; i < static_cast<int>(seconds * 25); ++i) {
            if (done())
                return true;
            if (drawn == Drawn::Yes)
                frame();
            else
                m_harness->frame();
        }
        return done();
    }

    // The press is sent before the first frame so that this frame's step can see it. The call
    // moves the play on by two frames, and no release is sent.
    void tap(int line)
    {
        m_harness->shell().inputLine(line, 1);
        frame();
        frame();
    }

    // Capture is on for a single drawn frame, so taking a picture also advances the play by one
    // frame. It is off again before any steady frames are counted.
    void screenshot(const std::string& name)
    {
        CVideoDevice::get().setFrameCapture(true);
        frame();
        EXPECT_TRUE(CVideoDevice::get().saveScreenshot((scenetest::outputFolder("screenshots/features") / (name + ".png")).string()));
        CVideoDevice::get().setFrameCapture(false);
    }

    // One frame runs before the counter exists, so allocations left over from a change of step or
    // a screenshot are not counted. The play moves on by frames + 1 in all.
    long steadyAllocations(int frames)
    {
        frame();
        alloctest::AllocationCount allocations;
        for (int i = 0; i < frames; ++i)
            frame();
        return allocations.count();
    }

    PlayState state() const { return m_harness->state(); }
    const TorbelleBonusState& torbelle() const { return m_harness->machine().torbelleBonus(); }
    const FeatureAwardState& award() const { return m_harness->machine().featureAward(); }
    const TrailBonusState& trailBonus() const { return m_harness->machine().trailBonus(); }

    // From Idle: three cash symbols on the line, and a Torbelle bonus planned by a trail offer,
    // played in that many parts.
    void spinIntoTorbelle(int prize, int repeats)
    {
        // The win and the offer are armed before start is tapped, since the spin uses them. The
        // seed is chosen only on reaching FeatureAward, so that the spin's own draws cannot
        // disturb the split. The prize is in pence. Repeats count the parts after the first: 0
        // plays the prize in one part, 1 in two.
        m_harness->armReelWin(kRowAllCash);
        m_harness->record().offers.trailWinHold = TrailOffer{ true, kTorbelle, prize };
        tap(kStart);
        ASSERT_TRUE(runUntil([&] { return state() == PlayState::FeatureAward; }, 20.0));
        seedSoThat([&] { return splitFeaturePrize(prize, m_harness->game().rules()).repeats == repeats; });
    }

    std::unique_ptr<PlayHarness> m_harness;

    static inline bool s_ready = false;
    static inline scenetest::PackageScene s_scene;
    static inline std::vector<MediaDescription> s_rows;
    // Declared ahead of s_factory, which is constructed with its address.
    static inline CSoundVideoFactory s_soundsAndVideos;
    static inline CGraphicsMediaFactory s_factory{ &s_soundsAndVideos };
};

} // namespace

TEST_F(FeatureSceneTest, TheWinFiguresPointSitsOnTheDigitsBaseline)
{
    const int digit = inkBottomOf("Texpack.tid>>yhw_1.tga");
    const int point = inkBottomOf("Texpack.tid>>yhw_point.tga");
    // Without this, two pictures that could not be read would both give -1 and pass the comparison
    // below.
    ASSERT_GT(digit, 0);
    EXPECT_NEAR(point, digit, 2) << "12.50, not 12\u00b750";
}

TEST_F(FeatureSceneTest, TheAwardPlaysItsClipsAndShowsTheWinInFigures)
{
    spinIntoTorbelle(1400, 1);
    ASSERT_TRUE(runUntil([&] { return award().awardStep() == AwardStep::Clip; }, 5.0));
    CNode2D* display = findImage("Video#Display");
    ASSERT_NE(display, nullptr);
    CVideoClip* clip = displayClip(display);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isOpen() && clip->isPlaying()) << "the entry clip";
    // The condition never holds, so this plays exactly 25 frames and lets the clip get past its
    // opening before the picture.
    runUntil([] { return false; }, 1.0);
    screenshot("award-entry-clip");
    EXPECT_EQ(steadyAllocations(5), 0) << "the clip playing";
    ASSERT_TRUE(runUntil([&] { return state() == PlayState::TorbelleBonus; }, 5.0)) << "the clip's end starts the feature";

    // The first part's win in figures: "£" + pounds + "." + pence, laid out left to right.
    ASSERT_TRUE(runUntil([&] {
        // Start is pressed from inside the condition, before each frame in which the board waits
        // in Spin, so the bonus plays itself through to the award.
        if (state() == PlayState::TorbelleBonus && torbelle().bonusStep() == BonusStep::Spin)
            m_harness->shell().inputLine(kStart, 1);
        return award().awardStep() == AwardStep::YouHaveWon;
    }, 200.0, Drawn::No));
    // The split between the parts is drawn at random, so the expected figures are built from the
    // part's actual win. A win of 650 gives "6.50": four characters and the pound sign make five
    // figures, and nodes 5 to 7 must stay dark.
    const int win = m_harness->game().game().feature.partWin;
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", win / 100, win % 100);
    const int figures = 1 + static_cast<int>(std::strlen(text));
    float previousX = -1.0f;
    for (int i = 0; i < 8; ++i) {
        CNode2D* figure = findImage("YouHaveWon#Figures", i);
        ASSERT_NE(figure, nullptr);
        // A flashing figure may be in its dark phase on this frame, so a running blink counts as
        // shown too.
        EXPECT_EQ(figure->m_visible || figure->m_blinkPeriod > 0.0f, i < figures) << i;
        if (i >= figures)
            continue;
        // Figure 0 is the pound sign, so figure i shows text[i - 1]; for "6.50" the point is
        // figure 2. Digits give null here and only their position is checked.
        const char* expected = i == 0 ? "Texpack.tid>>yhw_pound.tga"
                             : text[i - 1] == '.' ? "Texpack.tid>>yhw_point.tga" : nullptr;
        if (expected) {
            EXPECT_STREQ(figure->m_name, expected) << i;
        }
        EXPECT_GT(figure->m_x, previousX);
        previousX = figure->m_x;
    }
    runUntil([] { return false; }, 2.5);   // faded in and flashing
    screenshot("award-you-have-won");
    EXPECT_EQ(steadyAllocations(10), 0) << "you have won";

    ASSERT_TRUE(runUntil([&] { return award().awardStep() == AwardStep::Clip; }, 10.0, Drawn::No));
    runUntil([] { return false; }, 0.8);
    screenshot("award-bonus-repeat");
    // These frames are drawn, unlike the ones before the clip, because the clip has to play to its
    // end.
    ASSERT_TRUE(runUntil([&] { return state() == PlayState::TorbelleBonus; }, 5.0)) << "the repeat clip's end";
    ASSERT_TRUE(runUntil([&] {
        if (state() == PlayState::TorbelleBonus && torbelle().bonusStep() == BonusStep::Spin)
            m_harness->shell().inputLine(kStart, 1);
        return state() == PlayState::Idle;
    }, 300.0, Drawn::No));
    // That is 2350: the opening 1000, less 50 for the spin, plus the full 1400, so the two parts
    // together must pay the whole prize and no more.
    EXPECT_EQ(m_harness->wallet().spendable, 1000 - 50 + 1400);
}

TEST_F(FeatureSceneTest, TheTorbelleBoardSpinsBlastsAndPaysCoinsIntoTheBank)
{
    // A £10 plan, with a script that moves in on an arrow.
    constexpr int kPlan = 1000;
    // With no repeats the whole prize goes into one part, so the plan rehearsed below is for the
    // same amount as the one the board plays.
    spinIntoTorbelle(kPlan, 0);
    // The wait ends at Script, before the first spin, so the seed chosen next decides which script
    // is played.
    ASSERT_TRUE(runUntil([&] { return state() == PlayState::TorbelleBonus && torbelle().bonusStep() == BonusStep::Script; }, 10.0));
    // True if one of the script's spins lands on an arrow of ring 0, the ring it starts on. Only
    // the first script.spins entries of the segments are looked at.
    auto movesIn = [](const TorbelleScript& script) {
        for (int i = 0; i < script.spins; ++i)
            if (torbelleRing(0).segments[script.segments[static_cast<std::size_t>(i)]].value == kTorbelleArrow)
                return true;
        return false;
    };
    // Rehearses the plan with the same prize, jackpot, last script and rules that the play has, so
    // that a seed that gives an arrow here gives it on the board as well.
    seedSoThat([&] {
        const TorbellePlan plan = planTorbelle(kPlan, m_harness->game().rules().jackpotValue(),
                                               m_harness->game().game().lastTorbelleScript, m_harness->game().rules());
        return movesIn(torbelleScripts()[static_cast<std::size_t>(plan.script)]);
    });
    ASSERT_TRUE(runUntil([&] { return torbelle().bonusStep() == BonusStep::Spin; }, 5.0));
    CVideoClip* clip = displayClip(findImage("Video#Display"));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isOpen());
    // Frame indices start at zero, so kIntroFrames - 1 is the intro's last frame.
    EXPECT_GE(clip->getFrameIndex(), TorbelleBonusState::kIntroFrames - 1) << "the intro ran to frame 25";
    runUntil([] { return false; }, 0.5);
    screenshot("torbelle-spinning");
    EXPECT_EQ(steadyAllocations(25), 0) << "the light spinning";

    bool blasted = false, paid = false;
    ASSERT_TRUE(runUntil([&] {
        // The bonus step is read only while the bonus is the current state. Otherwise Open is
        // used, which matches none of the branches below.
        const BonusStep step = state() == PlayState::TorbelleBonus ? torbelle().bonusStep() : BonusStep::Open;
        if (step == BonusStep::Spin)
            m_harness->shell().inputLine(kStart, 1);
        // The flag is set before the extra frames so that the blast is pictured once, though the
        // condition may be called again during the same step. Three frames let the blast develop
        // first.
        if (step == BonusStep::Arrow && !blasted) {
            blasted = true;
            frame();
            frame();
            frame();
            screenshot("torbelle-arrow-blast");
        }
        // Waits for a total of at least £1, so the picture has winnings to show and not the start
        // of an empty payout.
        if (step == BonusStep::Pay && !paid && torbelle().bonusTotal() >= 100) {
            paid = true;
            screenshot("torbelle-coins");
        }
        return state() == PlayState::FeatureAward && award().awardStep() == AwardStep::YouHaveWon;
    }, 300.0));
    EXPECT_TRUE(blasted);
    EXPECT_TRUE(paid);
    EXPECT_EQ(findImage("Video#Display")->m_frameFunction, &videoDisplayFrame) << "the display has its own function back";
    ASSERT_TRUE(runUntil([&] { return state() == PlayState::Idle; }, 20.0, Drawn::No));
    // That is 1950: 1000, less 50 for the spin, plus the £10 plan.
    EXPECT_EQ(m_harness->wallet().spendable, 1000 - 50 + kPlan);
}

TEST_F(FeatureSceneTest, TheTrailBonusCyclesItsNamesAndRunsTheTrailLamps)
{
    // The trail held on 2, the reels held on a losing line of trail numbers 2: the trail stops on 4.
    PlayHarness& harness = *m_harness;
    harness.armNothing();
    // All zeros stands for nothing found yet and keeps the outer loop going, since the break
    // leaves only the inner one. The third reel is fixed at stop 0 and the search varies the other
    // two.
    std::array<int, kReelCount> stops{};
    for (int a = 0; a < kStopsPerReel && stops == std::array<int, kReelCount>{}; ++a)
        for (int b = 0; b < kStopsPerReel; ++b) {
            const ReelCodes codes{ kReelStrips[0][a], kReelStrips[1][b], kReelStrips[2][0] };
            // The three trail numbers must add up to 2, for example 1 + 1 + 0, and the line must
            // pay nothing at a stake of 50, so that the spin leads to the trail and not to a reel
            // win.
            if (trailNumberOf(codes[0]) + trailNumberOf(codes[1]) + trailNumberOf(codes[2]) == 2 && !evaluateCodes(50, codes, nullptr)) {
                stops = { a, b, 0 };
                break;
            }
        }
    harness.game().reels().setPositions(stops.data());
    // Holds are enabled before the three hold lines are tapped. With all three reels held, the
    // spin keeps the line set above.
    harness.record().spin.holdsEnabled = true;
    for (int line : { 3, 4, 5 })
        tap(line);
    harness.record().offers.trailFour = TrailOffer{ true, -1, 0 };
    harness.game().rules().setPlayStake(harness.record().selectedStake);
    // Position 2 plus the line's 2 makes 4, which is the stop whose offer was armed above.
    harness.record().trail.position = 2;
    harness.record().trail.heldCount = 1;
    tap(kStart);
    ASSERT_TRUE(runUntil([&] { return state() == PlayState::TrailBonus; }, 10.0));
    const TrailNumbersInView inView = trailNumbersInView(harness.game().reels());
    // Rehearses the pick with the numbers now in view, so the seed makes the play choose the
    // Selector, the option that runs the lamps.
    seedSoThat([&] { return pickTrailBonus(false, inView, harness.game().rules()).option == static_cast<int>(TrailBonusOption::Selector); });
    runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(findImage("StartButton")->m_visible);
    screenshot("trail-bonus-names");
    tap(kStart);
    ASSERT_TRUE(runUntil([&] { return trailBonus().bonusStep() == TrailStep::Selector; }, 3.0));
    runUntil([] { return false; }, 0.3);
    // Lamps light from the bottom up: a count of 3 means lamps 0, 1 and 2 are on and the other
    // five off. No frame may run between reading the count and checking the lamps.
    const int shown = trailBonus().countShown();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(findImage("Trail#Numbers", i)->m_visible, i < shown) << i;
    screenshot("trail-bonus-selector");
    EXPECT_EQ(steadyAllocations(30), 0) << "the Selector running the trail lamps";
    // Read again just before the tap, because the screenshot and the steady frames have moved the
    // Selector on since the first count. This is the position the trail must end on.
    const int stoppedOn = trailBonus().countShown();
    tap(kStart);
    ASSERT_TRUE(runUntil([&] { return state() == PlayState::Idle; }, 10.0, Drawn::No));
    EXPECT_EQ(harness.record().trail.position, stoppedOn);
}



// A clip the package does not hold still shows the display (with its old picture) and counts
// as played out, so the feature that waits on it goes on.
TEST_F(FeatureSceneTest, AClipThatCannotBeOpenedCountsAsFinished)
{
    CNode2D* display = findImage("Video#Display");
    ASSERT_NE(display, nullptr);
    playOnDisplay(display, "EnterGame_Nowhere.avi");
    EXPECT_TRUE(display->m_visible);
    EXPECT_TRUE(isDisplayFinished(display));
    // A frame is drawn to check that the display's frame function does not turn the failed clip
    // back into an unfinished one.
    frame();
    EXPECT_TRUE(isDisplayFinished(display));
    playOnDisplay(display, "bonus repeat.avi");
    EXPECT_FALSE(isDisplayFinished(display)) << "a clip that opens plays to its end";
    // The frames are drawn so that the clip advances; it has to end within 75 of them.
    ASSERT_TRUE(runUntil([&] { return isDisplayFinished(display); }, 3.0));
    stopDisplay(display);
    EXPECT_FALSE(display->m_visible);
}
