// The reel model: step counts, motions, bounces, spin delays and ticks, stepped by hand.
#include "engine/CClock.h"
#include "rules/GameReels.h"
#include "rules/ReelSet.h"
#include "rules/ReelStrips.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Steps the reel model by hand to pin how reels choose a distance, move, bounce, wait and land.
// The clock is switched to manual for the life of a guard object, so time passes only when a test
// advances it. The fixture's reels have no thread: a test queues a motion, calls tick until the
// reels are idle, and compares positions and tick counts. Two tests build their own reels instead,
// to compare the instant kind with queued motions and to see the motion thread run.
struct ManualClock {
    ManualClock() { CClock::setManual(true); }
    ~ManualClock() { CClock::setManual(false); }
};

/// The game's reels without a motion thread: 25 ticks a second, the real strips.
class ReelSetTest : public testing::Test {
protected:
    ReelSetTest()
    {
        // 25 ticks a second and 0.04 seconds per tick describe the same rate, so the two have to
        // be changed together.
        m_reels.setTickRate(25.0f, 0.04f);
        for (int r = 0; r < kReelCount; ++r) {
            m_reels.setStripLength(r, kStopsPerReel);
            m_reels.setStrip(r, kReelStrips[static_cast<std::size_t>(r)].data());
        }
    }

    // Ticks until no reel moves and returns the number of ticks, including the one that lands. The
    // limit keeps a reel that does not stop from hanging the test run.
    int ticksUntilIdle(int limit = 10000)
    {
        int ticks = 0;
        while (m_reels.isMoving(-1) && ticks < limit) {
            m_reels.tick();
            ++ticks;
        }
        return ticks;
    }

    // Declared before the reels, so the clock is already manual when they are built and goes back
    // to normal after they are destroyed.
    ManualClock m_clock;
    ReelSet m_reels{ kReelCount, ReelThread::None };
};

} // namespace

TEST_F(ReelSetTest, StepCountsWalkAtLeastTheMinimum)
{
    // The distance is taken modulo 16 in the given direction, and whole turns are added until it
    // reaches the minimum. From 3 back to 0 is 3 steps; with a minimum of 40 it becomes 3 + 3 * 16
    // = 51.
    struct Case { int position; int target; int direction; int minSteps; int steps; };
    const Case cases[] = {
        { 3, 3, -1, 3, 16 },   // already there: a full turn, not 0
        { 3, 0, -1, 3,  3 },
        { 3, 15, -1, 3, 4 },
        { 3, 5,  1, 0,  2 },
        { 0, 15, 0, 0,  1 },   // direction 0 walks backwards
        { 5, 5,  1, 0,  0 },
        { 3, -1, -1, 3, 4 },   // targets name stops of any turn
        { 3, 31, -1, 3, 4 },
        { 3, -17, -1, 3, 4 },
        { 3, 47, -1, 3, 4 },
        { 3, 0, -1, 40, 51 },  // a minimum of more than two turns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " -> " << c.target);
        m_reels.setPosition(0, c.position);
        EXPECT_EQ(m_reels.stepsTo(c.target, 0, c.direction, c.minSteps), c.steps);
    }
    m_reels.setPosition(0, 1);
    // Stop 0 is one step back from stop 1, less than the minimum of 3, so a turn is added: 1 + 16
    // = 17. A symbol that is not on the strip gives -1.
    EXPECT_EQ(m_reels.findSymbol(7, 0xFF, 0, -1, 3), 17) << "the Jackpot at stop 0, one turn on";
    EXPECT_EQ(m_reels.findSymbol(99, 0xFF, 0, -1, 3), -1);
}

TEST_F(ReelSetTest, SpinToKeepsEachReelTwoStopsBehindTheOneBefore)
{
    struct Case { std::array<bool, 3> held; };
    const Case cases[] = { { { false, false, false } }, { { false, true, false } }, { { true, false, false } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held[0] << c.held[1] << c.held[2]);
        for (int start = 0; start < 16; start += 5) {
            for (int r = 0; r < 3; ++r) {
                m_reels.setPosition(r, start);
                m_reels.setHeld(r, c.held[static_cast<std::size_t>(r)]);
            }
            // Chosen so that the rule makes a difference: going back, the three targets lie 9, 0
            // and 14 steps away. With nothing held the reels run 9, 16 and 30 steps, as each needs
            // at least two more than the one before.
            const int targets[3] = { (start + 7) % 16, start, (start + 2) % 16 };
            ASSERT_TRUE(m_reels.spinTo(1, targets, 1, -40.0f));
            // The first reel that moves needs three steps at least. A held reel is skipped and
            // leaves the minimum as it was, so the next one is measured against the last moving
            // reel.
            int minimum = 3;
            for (int r = 0; r < 3; ++r) {
                if (c.held[static_cast<std::size_t>(r)]) {
                    EXPECT_FALSE(m_reels.isMoving(r));
                    continue;
                }
                // No tick has run yet, so the reel still stands on its start and this gives the
                // distance the spin has to cover.
                const int d = m_reels.stepsTo(targets[r], r, -1, minimum);
                EXPECT_GE(d, minimum);
                EXPECT_EQ(m_reels.destinationStop(r), targets[r]);
                minimum = d + 2;
            }
            ticksUntilIdle();
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(m_reels.stopOf(r), c.held[static_cast<std::size_t>(r)] ? start : targets[r]);
        }
    }
}

TEST_F(ReelSetTest, ModeZeroTakesTheShorterWayToTheSymbol)
{
    struct Case { int from; int symbol; int steps; };
    const Case cases[] = {
        { 5, 7, -5 },    // the Jackpot at stop 0: five back, eleven on
        { 13, 7, 3 },    // three on
        { 6, 8, -7 },    // the 50p at stop 15: seven back, nine on
        { 11, 8, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to symbol " << c.symbol);
        m_reels.setPosition(0, c.from);
        // With the other two held, reel 0 moves alone, and their entries in the target list play
        // no part in the result.
        m_reels.setHeld(1, true);
        m_reels.setHeld(2, true);
        const int targets[6] = { c.symbol, 0xFF, 0, 0, 0, 0 };
        ASSERT_TRUE(m_reels.spinTo(0, targets, 0, -40.0f));
        // Adding 16 keeps the remainder from going negative: 6 - 7 is -1, which becomes stop 15.
        EXPECT_EQ(m_reels.destinationStop(0), (c.from + c.steps + 16) % 16);
        ticksUntilIdle();
        EXPECT_EQ(symbolOf(m_reels.codeAt(0, -1)), c.symbol);
    }
}

TEST_F(ReelSetTest, RefusesNewSpinsWhileAnyReelMoves)
{
    // One moving reel is enough to block a spin of the whole set, so reel 0 must still be at rest
    // after the refusal.
    ASSERT_TRUE(m_reels.addMotion(2, -5, -40.0f));
    const int targets[3] = { 4, 4, 4 };
    EXPECT_FALSE(m_reels.spinTo(1, targets, 1, -40.0f));
    EXPECT_FALSE(m_reels.isMoving(0)) << "nothing was queued";
    EXPECT_FALSE(m_reels.spinTo(2, targets, 1, -40.0f)) << "mode 2 does nothing";
    EXPECT_FALSE(m_reels.addMotion(0, 0, -40.0f));
    EXPECT_FALSE(m_reels.isMoving(0));
}

TEST_F(ReelSetTest, MovesAFixedStepPerTickThenLandsExactly)
{
    // 40 rpm on 16 stops: d stops take truncate(d * 2.34375) ticks, plus the tick that lands.
    m_reels.setPosition(0, 5);
    ASSERT_TRUE(m_reels.addMotion(0, -10, -40.0f));
    EXPECT_TRUE(m_reels.isSpinning(0));
    // Ten stops take 23.4375 ticks, cut to 23, and one more tick puts the reel exactly on its
    // stop.
    EXPECT_EQ(ticksUntilIdle(), 23 + 1);
    EXPECT_FLOAT_EQ(m_reels.position(0), 11.0f);

    m_reels.setPosition(1, 0);
    // A single step counts as a nudge, while the ten steps above count as a spin.
    ASSERT_TRUE(m_reels.addMotion(1, -1, -33.0f));
    EXPECT_TRUE(m_reels.isNudging(1));
    m_reels.tick();
    EXPECT_GT(m_reels.position(1), 15.0f) << "below 0 wraps to just under 16";
    // At 33 rpm a tick covers 0.352 of a stop, so the reel is near 15.65. The stop is the whole
    // part, not the nearest stop, which would be 0.
    EXPECT_EQ(m_reels.stopOf(1), 15);
    ticksUntilIdle();
    EXPECT_FLOAT_EQ(m_reels.position(1), 15.0f);
}

TEST_F(ReelSetTest, BouncesAreWholeGroupsOfFourTicksAndEndWhereTheyStarted)
{
    // The seconds are turned into ticks and cut down to a multiple of four: 0.35 s is 8.75 ticks,
    // so 8, and 0.12 s is 3 ticks, so no bounce at all and addBounce returns false.
    struct Case { float seconds; int ticks; };
    const Case cases[] = { { 0.12f, 0 }, { 0.25f, 4 }, { 0.35f, 8 }, { 1.0f, 24 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        m_reels.setPosition(0, 7);
        EXPECT_EQ(m_reels.addBounce(0, 0.1f, c.seconds), c.ticks > 0);
        if (c.ticks == 0) {
            EXPECT_FALSE(m_reels.isMoving(0));
            continue;
        }
        float lowest = 7.0f;
        float highest = 7.0f;
        int ticks = 0;
        while (m_reels.isMoving(0)) {
            m_reels.tick();
            lowest = std::min(lowest, m_reels.position(0));
            highest = std::max(highest, m_reels.position(0));
            ++ticks;
        }
        // As with a motion, one extra tick sets the reel back exactly on its stop.
        EXPECT_EQ(ticks, c.ticks + 1);
        EXPECT_FLOAT_EQ(m_reels.position(0), 7.0f);
        EXPECT_NEAR(highest - 7.0f, 0.1f, 1e-5f);
        EXPECT_LT(lowest, 7.0f) << "the wobble dips below the stop too";
    }
}

TEST_F(ReelSetTest, SpinDelayHoldsTheReelThenChainSkipJumpsToTheTarget)
{
    m_reels.setChainSkip(true);
    m_reels.setBounce(0.035f, 0.25f, -1);
    m_reels.setSpinDelay(1.25f, 0);
    m_reels.setStartWindow(0.25f, -1);
    m_reels.setPosition(0, 9);
    ASSERT_TRUE(m_reels.addMotion(0, -20, -40.0f));
    EXPECT_FALSE(m_reels.isSpinning(0)) << "the start window is still open";
    m_reels.tick();
    EXPECT_TRUE(m_reels.isStarting(0));
    // Twenty steps of 40 ms make 800 ms, still short of the 1.25 s delay, so the reel may not move
    // in this loop.
    for (int i = 0; i < 20; ++i) {
        CClock::advanceMs(40);
        m_reels.tick();
        EXPECT_FLOAT_EQ(m_reels.position(0), 9.0f) << "the reel waits for its spin delay";
    }
    // Takes the clock well past the delay. The next tick then covers all twenty stops at once
    // instead of a fraction of one.
    CClock::advanceMs(1250);
    m_reels.tick();
    EXPECT_FLOAT_EQ(m_reels.position(0), 5.0f) << "9 - 20 wraps to 5";
    EXPECT_TRUE(m_reels.isMoving(0)) << "the bounce still plays";
    // A bounce of 0.25 s is four ticks at this rate, plus the one that lands.
    EXPECT_EQ(ticksUntilIdle(), 5);
    EXPECT_FLOAT_EQ(m_reels.position(0), 5.0f);
}

TEST_F(ReelSetTest, ANudgeIgnoresTheSpinDelays)
{
    setUpGameReels(m_reels);
    m_reels.setSpinDelay(1.25f, -1);
    m_reels.setPosition(1, 0);
    ASSERT_TRUE(nudgeGameReel(m_reels, 1));
    EXPECT_TRUE(m_reels.spinDelaysArmed()) << "armed again for the next spin";
    // The clock has not been advanced, so a nudge that waited for the 1.25 s delay would still
    // stand on 0 after this tick.
    m_reels.tick();
    EXPECT_LT(m_reels.position(1), 0.0f + 16.0f);
    EXPECT_GT(m_reels.position(1), 15.0f) << "moving on the first tick";
    EXPECT_EQ(ticksUntilIdle(), 1 + 1 + 4 + 1) << "the second step, the landing, the bounce and its landing";
    EXPECT_EQ(m_reels.stopOf(1), 15);
}

TEST_F(ReelSetTest, ReadsTheCodeOnTheLineAndSettlesAtOnce)
{
    m_reels.setPosition(0, 14);
    m_reels.addMotion(0, 1, 10.0f);
    // At 10 rpm two ticks move the reel about 0.21 of a stop, which leaves it between 14 and 15
    // with stop 14 still the one being read.
    m_reels.tick();
    m_reels.tick();
    EXPECT_GT(m_reels.position(0), 14.0f);
    EXPECT_LT(m_reels.position(0), 15.0f);
    EXPECT_EQ(m_reels.codeAt(0, -1), kReelStrips[0][14]);
    EXPECT_EQ(m_reels.codeAt(0, 31), kReelStrips[0][15]) << "stops wrap";
    // Ends the motion without further ticks and leaves the reel on its destination, not where it
    // happened to be.
    m_reels.settle();
    EXPECT_FALSE(m_reels.isMoving(-1));
    EXPECT_FLOAT_EQ(m_reels.position(0), 15.0f);
}

TEST(ReelSetInstantTest, InstantReelsEndWhereQueuedMotionsSettle)
{
    // The game's set-up (start windows, bounces after every motion), then a play's worth of
    // spins, nudges and a drop-in's motion queued from a stop the reels are not on.
    ManualClock clock;
    ReelSet queued(kReelCount, ReelThread::None);
    ReelSet instant(kReelCount, ReelThread::Instant);
    std::uint32_t seed = 7;
    for (ReelSet* reels : { &queued, &instant }) {
        setUpGameReels(*reels);
        reels->setSpinDelay(1.25f, -1);
    }
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // A simple generator with a fixed start, so the rounds are the same on each run. The
        // arithmetic is unsigned and wraps on overflow.
        seed = seed * 1103515245u + 12345u;
        // Four bits for each reel give stops from 0 to 15. The shift binds tighter than the mask,
        // so no brackets are needed.
        const int targets[3] = { static_cast<int>(seed >> 8 & 15), static_cast<int>(seed >> 12 & 15), static_cast<int>(seed >> 16 & 15) };
        const int reel = static_cast<int>(seed >> 20) % 3;
        for (ReelSet* reels : { &queued, &instant }) {
            reels->setHeld(reel, round % 5 == 0);
            ASSERT_TRUE(reels->spinTo(1, targets, 1, -40.0f));
            if (round % 3 == 0) {
                // The hold is released first, so that in rounds such as 15, where the reel was
                // held for the spin, it can still be nudged.
                reels->setHeld(reel, false);
                nudgeGameReel(*reels, reel);
            }
            if (round % 7 == 0) {
                reels->saveState();
                // Places the reel one past its target and queues one step back, between a save and
                // a restore of the set's state. Both sets must treat this the same way.
                reels->setPosition(reel, targets[reel] + 1);
                reels->addMotion(reel, -1, -1.0f);
                reels->restoreState();
            }
        }
        // Compared before anything settles: an instant reel has to report the same movement and
        // destinations as one that still has its motions queued.
        EXPECT_EQ(instant.isMoving(-1), queued.isMoving(-1));
        EXPECT_EQ(instant.destinationStops(), queued.destinationStops());
        EXPECT_FALSE(instant.spinTo(1, targets, 1, -40.0f)) << "reels still move until they settle";
        queued.settle();
        (round % 2 ? instant.tick() : instant.settle());   // a tick ends an instant reel's motions too
        EXPECT_FALSE(instant.isMoving(-1));
        // Both sets must land on whole stops by the same rules, so the positions are compared
        // exactly and not within a tolerance.
        for (int r = 0; r < kReelCount; ++r)
            ASSERT_EQ(instant.position(r), queued.position(r)) << "reel " << r;
    }
}

TEST(ReelSetThreadTest, TheMotionThreadTicksWhenForced)
{
    ManualClock clock;   // the tick timer never expires by itself
    ReelSet reels(1);
    reels.setStripLength(0, 16);
    reels.setPosition(0, 8);
    reels.addMotion(0, -1, 10.0f);
    // Uses the real steady clock, since the manual one stands still. If the thread does not tick
    // within five seconds the loop ends and the check below fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reels.position(0) == 8.0f && std::chrono::steady_clock::now() < deadline) {
        // Asked for again on each pass, because the thread runs at its own pace and the position
        // may not have changed yet.
        reels.forceTick();
        std::this_thread::yield();
    }
    EXPECT_LT(reels.position(0), 8.0f);
}
