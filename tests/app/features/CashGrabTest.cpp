// Dode Vudu: the deal under the plan's cap, and whole plays into the wheel against the cabinet:
// Start too early or held from before, the wheel that slows by itself, the eighteen slowing
// steps, the Lose tile, the payment, and the tiles flung off the screen.
#include "tests/app/features/FeatureTestSupport.h"

#include "app/features/CashGrabDeal.h"
#include "graphics/CNode2D.h"
#include "presentation/SceneLookup.h"
#include "rules/CPlaySimulator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace featuretest;
using playtest::PlayHarness;
using Step = CashGrabState::Step;

namespace {

// Checks the Dode Vudu wheel at two levels: one test draws 500 deals per plan from a bare
// CPlaySimulator, and the others play from Idle through a WheelHarness and follow the wheel step
// by step. A play runs from playIntoFeature through Turning and Slowing to FeatureAward and back
// to Idle, where wallet and meters are compared with earlier readings. The wheel's win, highlight
// and deal are still read after it has handed over to the award. The runUntil used here also runs
// the video device's node functions, while the harness's own runUntilState does not.
constexpr int kStart = 7;

// A dealt wheel holds indices into kDodeVuduTiles, not amounts, so the value in pence takes this
// second lookup.
int tileValue(int index)
{
    return kDodeVuduTiles[static_cast<std::size_t>(index)].value;
}

const CashGrabState& wheel(PlayHarness& harness)
{
    return harness.machine().cashGrab();
}

// The play state is tested before the step, because the wheel object outlives its play and could
// still show a step of an earlier wheel.
bool runUntilStep(PlayHarness& harness, Step step, double seconds)
{
    return runUntil(harness, [&] { return harness.state() == PlayState::CashGrab && wheel(harness).currentStep() == step; }, seconds);
}

// A harness in Idle with the features' nodes loaded.
struct WheelHarness : PlayHarness {
    // Loaded before the constructor body calls begin(), and released before the PlayHarness base
    // goes.
    FeatureNodes nodes;
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow; a failed begin is reported and the test runs on.
    WheelHarness() { EXPECT_TRUE(begin()); }
};

} // namespace

TEST(CashGrabTest, DealsKeepUnderTheCapRationSmallTilesAndNeverRepeatATile)
{
    struct Case { int plan; int cap; int mostSmall; };
    // The cap is the plan but at least 400, so 100 gives 400 and 450 stays 450. A cap below 500
    // lets a wheel hold up to two small tiles, and from 500 on it holds none.
    const Case cases[] = {
        {    0, 400, 2 },   // an error default or a tiny exchange: tiles up to £4 all the same
        {  100, 400, 2 },
        {  399, 400, 2 },
        {  450, 450, 2 },
        {  499, 499, 2 },
        {  500, 500, 0 },
        { 1000, 1000, 0 },
        { 5000, 5000, 0 },
    };
    CPlaySimulator machine(SimulatorOptions{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        int highest = 0;
        int mostSmallSeen = 0;
        // Many deals are needed because the checks after the loop want the extremes to turn up,
        // not just the limits to hold.
        for (int deal = 0; deal < 500; ++deal) {
            const CashGrabDeal wheel = dealCashGrabWheel(c.plan, machine.context());
            ASSERT_EQ(wheel.cap, c.cap);
            int small = 0;
            for (std::size_t k = 0; k < wheel.tiles.size(); ++k) {
                const int value = tileValue(wheel.tiles[k]);
                EXPECT_LE(value, c.cap);
                highest = std::max(highest, value);
                // The comparison adds 1 for a small tile and 0 for a larger one.
                small += value <= kDodeVuduSmallTileValue;
                if (k > 0) {
                    // Only neighbours in index order are compared, so the pair of last and first
                    // tile is not looked at.
                    EXPECT_NE(wheel.tiles[k], wheel.tiles[k - 1]) << "neighbours " << k - 1 << " and " << k;
                }
            }
            EXPECT_LE(small, c.mostSmall);
            mostSmallSeen = std::max(mostSmallSeen, small);
        }
        EXPECT_EQ(mostSmallSeen, c.mostSmall) << "the ration is reached in some deal";
        // The highest tile seen is the largest value that fits the cap: 450 and 499 both reach
        // 400, and 5000 gets no further than 1000.
        EXPECT_EQ(highest, c.cap >= 1000 ? 1000 : c.cap >= 800 ? 800 : c.cap >= 500 ? 500 : 400);
    }
}

TEST(CashGrabTest, IsReachedFromAPlayAndPaysTheTileItStopsOnOnce)
{
    WheelHarness harness;
    const long cash = meter("CashGrab", "Cash");
    const long games = meter("CashGrab", "Games");
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 1000));
    EXPECT_EQ(wheel(harness).deal().cap, 1000);
    for (int k = 0; k < kDodeVuduWheelTiles; ++k)
        EXPECT_TRUE(findImage("CashGrab#WheelItems", k)->m_visible) << k;
    EXPECT_FALSE(findImage("Video#Display")->m_visible);
    ASSERT_TRUE(runUntilStep(harness, Step::Turning, 1.1));
    // A condition that is false throughout just lets the time pass. Half a second takes the wheel
    // beyond the moment at its start when Start is ignored.
    runUntil(harness, [] { return false; }, 0.5);
    tapStart(harness);
    EXPECT_EQ(wheel(harness).currentStep(), Step::Slowing);

    bool wellDoneShown = false;
    ASSERT_TRUE(runUntil(harness, [&] {
        // Remembered from frame to frame, as the picture may be gone again by the time the state
        // changes. It is looked at before the state, so the last frame counts too.
        wellDoneShown = wellDoneShown || findImage("Generic#WellDone")->m_visible;
        return harness.state() != PlayState::CashGrab;
    }, 10.0));
    const int win = wheel(harness).win();
    const FeatureRecord& feature = harness.game().game().feature;
    EXPECT_EQ(harness.state(), PlayState::FeatureAward);
    // The highlight is a position on the wheel, the deal turns it into a tile index, and tileValue
    // turns that into pence.
    EXPECT_EQ(win, tileValue(wheel(harness).deal().tiles[static_cast<std::size_t>(wheel(harness).highlighted())]));
    EXPECT_GE(win, 100) << "a cap of 500 or more deals neither Lose nor 50p";
    EXPECT_TRUE(wellDoneShown);
    EXPECT_EQ(feature.partWin, win);
    EXPECT_EQ(feature.total, win);
    EXPECT_EQ(harness.game().flags().bankWinFigure, win) << "the bank display counts the win before it is paid";

    ASSERT_TRUE(runUntil(harness, [&] { return harness.state() == PlayState::Idle; }, 10.0));
    runUntil(harness, [] { return false; }, 2.0);
    // The wallet begins with 1000 and the play costs 50, so a win of 400 would leave 1350.
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + win);
    EXPECT_EQ(meter("CashGrab", "Cash"), cash + win);
    EXPECT_EQ(meter("CashGrab", "Games"), games + 1);
    EXPECT_EQ(harness.game().flags().bankWinFigure, 0) << "paid: the bank display shows the shell's bank again";
}

TEST(CashGrabTest, StartTooEarlyOrHeldFromBeforeDoesNotStopTheWheel)
{
    WheelHarness harness;
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 500));
    // Returns in the first frame found turning, which is what makes the following tap too early.
    ASSERT_TRUE(runUntilStep(harness, Step::Turning, 1.1));
    tapStart(harness);   // 40 ms into the turning
    EXPECT_EQ(wheel(harness).currentStep(), Step::Turning) << "too early";
    runUntil(harness, [] { return false; }, 0.25);
    tapStart(harness);
    EXPECT_EQ(wheel(harness).currentStep(), Step::Slowing);
    // The first play has to end before a second one can be started from Idle.
    ASSERT_TRUE(runUntil(harness, [&] { return harness.state() == PlayState::Idle; }, 20.0));

    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 500));
    // Pressed before the turning begins and kept down, so the wheel meets a line that is already
    // on.
    harness.press(kStart);
    ASSERT_TRUE(runUntilStep(harness, Step::Turning, 1.1));
    // A full second is far more than the early guard needs, so only the held button can explain
    // that the wheel still turns.
    runUntil(harness, [] { return false; }, 1.0);
    EXPECT_EQ(wheel(harness).currentStep(), Step::Turning) << "held since before the wheel turned";
    harness.release(kStart);
    // Gives the wheel frames in which to read the released line; the next tap then counts as a new
    // press.
    runUntil(harness, [] { return false; }, 0.1);
    EXPECT_EQ(wheel(harness).currentStep(), Step::Turning) << "letting go is no press";
    tapStart(harness);
    EXPECT_EQ(wheel(harness).currentStep(), Step::Slowing) << "a new press after letting go";
}

TEST(CashGrabTest, SlowsByItselfAfterFifteenSecondsOverEighteenShorterSteps)
{
    WheelHarness harness;
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 800));
    ASSERT_TRUE(runUntilStep(harness, Step::Turning, 1.1));
    const float turningAngle = wheel(harness).wheelAngle();
    // 14.9 s without a press and then at most 0.2 s more enclose the fifteen-second limit from
    // both sides.
    runUntil(harness, [] { return false; }, 14.9);
    EXPECT_EQ(wheel(harness).currentStep(), Step::Turning);
    EXPECT_GT(std::fabs(wheel(harness).wheelAngle() - turningAngle), 0.0f) << "the wheel turns meanwhile";
    ASSERT_TRUE(runUntilStep(harness, Step::Slowing, 0.2));

    const int sign = wheel(harness).turnsForward() ? 1 : -1;
    // Taken as Slowing is first seen, so that all 36 degrees of the slowing steps lie after it.
    const float from = wheel(harness).wheelAngle();
    int moves = 0;
    int highlight = wheel(harness).highlighted();
    ASSERT_TRUE(runUntil(harness, [&] {
        if (wheel(harness).highlighted() != highlight) {
            ++moves;
            highlight = wheel(harness).highlighted();
        }
        return wheel(harness).currentStep() != Step::Slowing;
    }, 5.0));
    EXPECT_EQ(moves, kDodeVuduSlowingSteps - 1) << "the last step names the win without moving on";
    // Steps of 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0 degrees.
    EXPECT_NEAR(std::fmod(wheel(harness).wheelAngle() - from + 360.0f * 2, 360.0f), std::fmod(36.0f * sign + 360.0f, 360.0f), 0.01f);
}

TEST(CashGrabTest, TheLoseTilePaysNothingAndSkipsWellDone)
{
    WheelHarness harness;
    int plays = 0;
    int lose = -1;
    // Whether Lose is dealt is left to chance, so wheels are played until one has it. The loop
    // then stops with that play still under way, its wheel not yet stopped.
    while (lose < 0 && plays < 12) {
        ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 100));
        ++plays;
        const CashGrabDeal& deal = wheel(harness).deal();
        for (int k = 0; k < kDodeVuduWheelTiles; ++k)
            if (deal.tiles[static_cast<std::size_t>(k)] == 0)
                lose = k;
        if (lose < 0) {
            // Nobody presses Start on these wheels, so the limit has to cover the fifteen seconds
            // of turning as well as the slowing and the award.
            ASSERT_TRUE(runUntil(harness, [&] { return harness.state() == PlayState::Idle; }, 30.0));
        }
    }
    ASSERT_GE(lose, 0) << "no Lose tile dealt in " << plays << " wheels";
    // Read here because earlier wheels may have paid, and because this play's stake has already
    // been taken: a losing wheel must leave both figures as they are.
    const long before = meter("CashGrab", "Cash");
    const long staked = harness.wallet().spendable;
    ASSERT_TRUE(runUntilStep(harness, Step::Turning, 1.1));
    runUntil(harness, [] { return false; }, 0.3);
    // The seventeen moves of the slowing take the highlight from one tile past Lose onto it.
    const int before1 = wheel(harness).turnsForward() ? (lose + kDodeVuduWheelTiles - 1) % kDodeVuduWheelTiles
                                                      : (lose + 1) % kDodeVuduWheelTiles;
    ASSERT_TRUE(runUntil(harness, [&] { return wheel(harness).highlighted() == before1; }, 1.0));
    tapStart(harness);
    bool wellDoneShown = false;
    ASSERT_TRUE(runUntil(harness, [&] {
        wellDoneShown = wellDoneShown || findImage("Generic#WellDone")->m_visible;
        return wheel(harness).currentStep() == Step::Stopped;
    }, 5.0));
    ASSERT_EQ(wheel(harness).highlighted(), lose);
    EXPECT_EQ(wheel(harness).win(), 0);
    // Three frames are too few for any pause, so being in the award by then shows that the well
    // done was skipped.
    for (int frame = 0; frame < 3; ++frame)
        harness.frame();
    EXPECT_EQ(harness.state(), PlayState::FeatureAward) << "no pause for a well done";
    EXPECT_FALSE(wellDoneShown || findImage("Generic#WellDone")->m_visible);
    EXPECT_EQ(harness.game().game().feature.partWin, 0);
    EXPECT_EQ(harness.game().flags().bankWinFigure, 0);
    ASSERT_TRUE(runUntil(harness, [&] { return harness.state() == PlayState::Idle; }, 10.0));
    EXPECT_EQ(meter("CashGrab", "Cash"), before);
    EXPECT_EQ(harness.wallet().spendable, staked);
}

TEST(CashGrabTest, FlungTilesLeaveTheScreenAndLetGoOfTheirRecordsBeforeTheNextWheel)
{
    WheelHarness harness;
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 500));
    ASSERT_TRUE(runUntil(harness, [&] { return harness.state() == PlayState::FeatureAward; }, 25.0));
    const int winner = wheel(harness).highlighted();
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        const CNode2D* tile = findImage("CashGrab#WheelItems", k);
        EXPECT_NE(tile->GetSlot(0), 0) << "tile " << k << " flies by its record";
        EXPECT_NE(tile->m_frameFunction, nullptr);
    }
    // The device runs the flings: they rise, fall and leave the screen within a few seconds.
    bool winnerFaded = false, othersFaded = true;
    ASSERT_TRUE(runUntil(harness, [&] {
        bool flying = false;
        for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
            const CNode2D* tile = findImage("CashGrab#WheelItems", k);
            flying = flying || tile->m_frameFunction != nullptr;
            // An opacity of exactly 0 is not taken for fading here.
            if (k == winner && tile->m_opacity > 0.0f && tile->m_opacity < 0.5f)
                winnerFaded = true;
        }
        return !flying;
    }, 6.0));
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        SCOPED_TRACE(k);
        const CNode2D* tile = findImage("CashGrab#WheelItems", k);
        EXPECT_FALSE(tile->m_visible);
        EXPECT_EQ(tile->GetSlot(0), 0);
        // A tile must be out at the bottom or at a side; being above the top edge does not count,
        // as it would fall back into view.
        EXPECT_TRUE(tile->m_y > 1536.0f || tile->m_x < 0.0f || tile->m_x > 1024.0f) << tile->m_x << ", " << tile->m_y;
        if (k != winner)
            othersFaded = othersFaded && tile->m_opacity < 0.5f;
    }
    EXPECT_FALSE(winnerFaded) << "the winning tile flies off whole";
    EXPECT_TRUE(othersFaded);

    // Flings still under way when the next wheel is dealt are ended there.
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 10.0));
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 500));
    ASSERT_TRUE(harness.runUntilState(PlayState::FeatureAward, 25.0));   // no device: the flings wait
    EXPECT_NE(findImage("CashGrab#WheelItems", 0)->GetSlot(0), 0);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 10.0));
    // This play is started by hand and run without the device, so an empty slot comes from the new
    // deal and not from a fling that ran its course.
    armFeature(harness, FeatureKind::DodeVudu, 500);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::CashGrab, 20.0));
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        const CNode2D* tile = findImage("CashGrab#WheelItems", k);
        EXPECT_EQ(tile->GetSlot(0), 0) << k;
        EXPECT_TRUE(tile->m_visible) << k;
    }
}
