// The whole game on its real scene against the cabinet simulator over 127.0.0.1: coins on the
// credit glass and the end of attract, a coin short of a play, attract's messages, flicker and
// chases on screen, whole plays with the cabinet's wallet as the money truth, the moments the
// run's screenshots choose (kept under the build folder), and steady frames that allocate nothing.
#include "app/play/PlayMachine.h"
#include "app/cycle/ShotMoments.h"
#include "engine/CClock.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "journal/CJournal.h"
#include "presentation/SceneLookup.h"
#include "rules/WinPlan.h"
#include "tests/support/AllocationCounter.h"
#include "tests/app/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using gametest::GameHarness;
using Half = MainCycle::Half;

namespace {

constexpr int kCollect = 1;
constexpr int kStart = 7;

/// A picture's pixels, for comparing what a display shows with what it should show.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture& o) const = default;
};

Picture pictureOf(CNode2D* node)
{
    Picture picture;
    int pitch = 0;
    const std::uint32_t* pixels = node ? node->Lock(&pitch) : nullptr;
    if (pixels == nullptr)
        return picture;
    picture.width = node->m_pictureWidth;
    picture.height = node->m_pictureHeight;
    for (int row = 0; row < picture.height; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(pixels) + row * pitch);
        picture.pixels.insert(picture.pixels.end(), line, line + picture.width);
    }
    node->Unlock();
    return picture;
}

/// What the glass paints for text, made apart from the displays: the money figures (fitted 40
/// high, red outlined white) or the message line (size 32, red outlined yellow).
enum class Glass { Money, Message };
Picture painted(Glass glass, const char* text)
{
    CText2D* font = findText("Glass#FontNo1");
    const std::int32_t savedSize = font->m_size;   // the displays set the rest of their style as they paint
    font->m_fillColour = 0xFFFF0000;
    font->m_outline = true;
    font->m_outlineColour = glass == Glass::Money ? 0xFFFFFFFF : 0xFFFFFF00;
    font->m_outlineDx = font->m_outlineDy = 2;
    CNode2D reference;
    if (glass == Glass::Money) {
        PaintIntoNode(font, &reference, -1, 40, "%s", text);
    } else {
        font->m_size = 32;
        PaintIntoNodeCentred(font, &reference, "%s", text);
    }
    font->m_size = savedSize;
    return pictureOf(&reference);
}

/// The shown flags of every attract lamp: the nudge ladder, the trail and the win plan rows.
std::string lampPattern()
{
    std::string pattern;
    const std::pair<const char*, int> rows[] = { { "Nudges#Nudges", 1 }, { "Nudges#Numbers", 4 }, { "Trail#Numbers", 8 },
                                                 { "Winplan100#Symbols", 8 } };
    for (const auto& [name, count] : rows)
        for (int i = 0; i < count; ++i) {
            const CNode2D* lamp = findImage(name, i);
            pattern += lamp && lamp->m_visible ? '1' : '0';
        }
    return pattern;
}

/// Mean brightness (0..765) of the reels' window in the last captured frame of the small window.
double reelWindowBrightness()
{
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (!CVideoDevice::get().captureFrame(pixels, width, height))
        return -1;
    // The reels stand between x 160 and 860, y 850 and 1300 of the 1024 x 1536 frame.
    const int left = 160 * width / 1024, right = 860 * width / 1024;
    const int top = 850 * height / 1536, bottom = 1300 * height / 1536;
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum / ((right - left) * (bottom - top));
}

std::filesystem::path shotPath(const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(TORBELLE_BINARY_DIR) / "app-test-output";
    std::filesystem::create_directories(folder);
    return folder / name;
}

class CabinetSceneTest : public gametest::HarnessTest {
protected:
    static PlayMachine& machine() { return h().cycle().inCredit().machine(); }
    static bool inAttract() { return h().cycle().half() == Half::Attract && h().cycle().isHalfRunning(); }
    static bool inState(PlayState state)
    {
        return h().cycle().half() == Half::InCredit && h().cycle().isHalfRunning() && machine().state() == state;
    }
    /// No money in the machine, attract running.
    static void toEmptyAttract()
    {
        if (h().wallet().spendable > 0)
            h().refund();
        ASSERT_TRUE(h().runUntil(inAttract, 5.0f));
    }
    /// The coming play gets this straight win (a row index), or nothing with -1.
    static void arm(int row)
    {
        PlayRecord& record = h().game().record();
        record.offers = OfferRecords{};
        record.spin.holdsEnabled = false;
        record.spin.held = {};
        if (row >= 0)
            record.offers.reelWinStraight = RowOffer{ true, row, 0 };
    }
    static long meter(const char* name) { return CJournal::get().value(name); }
};

} // namespace

TEST_F(CabinetSceneTest, ACoinOfFiftyPenceOrMoreEndsAttractWithinAFrameAndShowsOnTheCreditGlassWithinASecond)
{
    struct Case { int pence; const char* shown; };
    const Case cases[] = { { 50, "0.50" }, { 200, "2.00" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pence);
        toEmptyAttract();
        h().runFrames(10);
        h().insertCoin(c.pence);
        const std::int64_t coinMicros = CClock::nowMicros();
        h().runFrame();
        EXPECT_EQ(h().cycle().half(), Half::InCredit) << "attract is over after one frame";
        const Picture expected = painted(Glass::Money, c.shown);
        EXPECT_TRUE(h().runUntil([&] { return pictureOf(h().image("Glass#Credit")) == expected; }, 2.0f));
        EXPECT_LE(CClock::nowMicros() - coinMicros, 1000000) << "on the credit glass within a second";
    }
}

TEST_F(CabinetSceneTest, ATwentyPenceCoinStaysInAttractAskingForTheRestWithTheChasesHeld)
{
    toEmptyAttract();
    h().runFrames(25);
    h().insertCoin(20);
    h().runFrames(25 * 3);
    EXPECT_TRUE(inAttract());
    EXPECT_EQ(h().wallet().collectable, 0) << "coins in credit are not collectable, so nothing hands over";
    EXPECT_TRUE(h().isVisible("Glass#Message"));
    EXPECT_EQ(pictureOf(h().image("Glass#Message")), painted(Glass::Message, "INSERT 30p FOR CREDIT"));
    EXPECT_EQ(pictureOf(h().image("Glass#Credit")), painted(Glass::Money, "0.20"));
    const std::string held = lampPattern();
    h().runFrames(50);
    EXPECT_EQ(lampPattern(), held) << "no chase moves while there is credit";
    h().refund();
}

TEST_F(CabinetSceneTest, AttractWithNoMoneyCyclesItsMessagesFlickersTheReelsAndChasesTheLamps)
{
    toEmptyAttract();
    std::set<std::vector<std::uint32_t>> messages;
    std::set<std::string> lamps;
    std::vector<double> brightness;
    CVideoDevice::get().setFrameCapture(true);
    for (int frame = 0; frame < 25 * 12; ++frame) {
        h().runFrame();
        if (h().isVisible("Glass#Message"))
            messages.insert(pictureOf(h().image("Glass#Message")).pixels);
        lamps.insert(lampPattern());
        brightness.push_back(reelWindowBrightness());
    }
    CVideoDevice::get().setFrameCapture(false);
    EXPECT_TRUE(inAttract());
    EXPECT_GE(messages.size(), 4u) << "TORBELLE, IT'S, A, T O R, ... in twelve seconds";
    EXPECT_GE(lamps.size(), 20u) << "the three chases move the lamps";

    // The reels rest dimmed and flash lit a few times every 2 to 4 seconds.
    const auto [dimmest, brightest] = std::minmax_element(brightness.begin(), brightness.end());
    ASSERT_GT(*brightest - *dimmest, 20.0) << "lit and dimmed reels look different";
    const double middle = (*brightest + *dimmest) / 2;
    int toggles = 0;
    for (std::size_t i = 1; i < brightness.size(); ++i)
        toggles += (brightness[i] > middle) != (brightness[i - 1] > middle) ? 1 : 0;
    EXPECT_GE(toggles, 8) << "at least two flickers of four or more toggles";
}

TEST_F(CabinetSceneTest, WholePlaysMoveTheWalletByStakeAndWinAndTheRunsMomentsAreKept)
{
    toEmptyAttract();
    ShotMoments moments;
    std::map<ShotMoment, std::string> kept;
    const auto frameWatched = [&] {
        h().runFrame();
        if (const std::optional<ShotMoment> moment = moments.watch(h().cycle(), CClock::nowMicros())) {
            const std::string name = std::string("scene-") + shotFileName(*moment);
            EXPECT_TRUE(h().screenshot(shotPath(name.c_str()).string())) << name;
            kept[*moment] = name;
        }
    };
    const auto runWatched = [&](const std::function<bool()>& done, float seconds) {
        const std::int64_t end = CClock::nowMicros() + static_cast<std::int64_t>(seconds * 1e6f);
        while (!done() && CClock::nowMicros() < end)
            frameWatched();
        return done();
    };
    ASSERT_TRUE(runWatched([&] { return kept.count(ShotMoment::Attract) > 0; }, 5.0f)) << "attract settles";

    h().insertCoin(500);
    ASSERT_TRUE(runWatched([] { return inState(PlayState::Idle); }, 3.0f));
    h().runFrames(10);
    EXPECT_TRUE(h().screenshot(shotPath("scene-reels-at-rest.png").string()));
    const int stake = h().game().record().selectedStake;

    // A losing play: the stake goes, nothing comes back.
    arm(-1);
    const long plays = meter("Total Game Plays");
    h().tap(kStart);
    ASSERT_TRUE(runWatched([] { return inState(PlayState::Spinning); }, 1.0f));
    ASSERT_TRUE(runWatched([] { return inState(PlayState::Idle); }, 15.0f)) << playStateName(machine().state());
    EXPECT_EQ(meter("Total Game Plays") - plays, 1);
    gametest::Wallet wallet = h().wallet();
    EXPECT_EQ(wallet.spendable, 500 - stake);
    EXPECT_EQ(wallet.bank, 0);
    EXPECT_TRUE(kept.count(ShotMoment::Spin)) << "the reels spun long enough to be kept";

    // A win of treble bars, presented, offered for a gamble and collected into the bank.
    arm(kRowTrebleBars);
    const long cashOut = meter("CashOut");
    h().tap(kStart);
    ASSERT_TRUE(runWatched([] { return inState(PlayState::Win) && machine().win().winStep() == WinState::Step::Decision; }, 20.0f));
    ASSERT_TRUE(runWatched([&] { return kept.count(ShotMoment::Gamble) > 0; }, 2.0f));
    h().tap(kCollect);
    ASSERT_TRUE(runWatched([] { return inState(PlayState::Idle); }, 10.0f)) << playStateName(machine().state());
    const long won = meter("CashOut") - cashOut;
    const long value = rowValue((*winPlanFor(stake))[kRowTrebleBars], stake);
    EXPECT_EQ(won, value);
    wallet = h().wallet();
    EXPECT_EQ(wallet.bank, value) << "the win is paid into the bank";
    EXPECT_EQ(wallet.spendable, 500 - 2 * stake + value);
    EXPECT_EQ(h().shell().values().spendable.load(), wallet.spendable) << "the game shows what the cabinet holds";
    EXPECT_EQ(kept.size(), 4u) << "attract, a spin, a win and a gamble, each once";
    h().refund();
}

// The game's own step allocates nothing in a steady frame. Drawing costs only the 3D engine's
// own few allocations a frame (its scene draw resets its material, switches from 2D to 3D and
// lists the light anew; about 10 here, more where the software renderer runs on fewer cores); a
// frame whose message line changes size paints a new picture. The bound still catches materials
// made afresh every frame, which cost some 200.
TEST_F(CabinetSceneTest, SteadyFramesOfTheSceneAllocateNothingInTheGamesStep)
{
    constexpr long kEngineAllocationsPerFrame = 60;
    struct Counts {
        long step = 0;
        std::vector<long> frames;   // whole frames: begin, step, draw, present
    };
    const auto countedFrames = [](int frames) {
        Counts counts;
        CVideoDevice& device = CVideoDevice::get();
        for (int i = 0; i < frames; ++i) {
            CClock::advanceMs(GameHarness::kFrameMs);
            h().game().reels().tick();
            alloctest::AllocationCount frame;
            device.BeginFrame();
            {
                alloctest::AllocationCount step;
                h().cycle().stepFrame();
                counts.step += step.count();
            }
            device.RenderFrame();
            CInputs::get().ClearEdges();
            counts.frames.push_back(frame.count());
        }
        std::sort(counts.frames.begin(), counts.frames.end());
        return counts;
    };
    const auto expectSteady = [&](const Counts& counts, const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(counts.step, 0);
        EXPECT_LE(counts.frames[counts.frames.size() * 9 / 10], kEngineAllocationsPerFrame) << "nine frames in ten";
    };
    toEmptyAttract();
    h().runFrames(25 * 3);
    expectSteady(countedFrames(25 * 4), "attract");

    h().insertCoin(500);
    ASSERT_TRUE(h().runUntil([] { return inState(PlayState::Idle); }, 3.0f));
    h().runFrames(5);
    expectSteady(countedFrames(100), "Idle");

    arm(-1);
    h().tap(kStart);
    ASSERT_TRUE(h().runUntil([] { return inState(PlayState::Spinning) && h().game().reels().isMoving(); }, 1.0f));
    h().runFrames(3);
    Counts spinning;
    while (inState(PlayState::Spinning) && h().game().reels().isMoving() && spinning.frames.size() < 200) {
        const Counts one = countedFrames(1);
        spinning.step += one.step;
        spinning.frames.push_back(one.frames[0]);
    }
    std::sort(spinning.frames.begin(), spinning.frames.end());
    EXPECT_GT(spinning.frames.size(), 20u);
    expectSteady(spinning, "while the reels spin");
    h().refund();
}
