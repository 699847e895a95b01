// Outcome selection: free spins never win, the trail rules hold, offers are honoured as armed.
#include "rules/CPlaySimulator.h"
#include "rules/NudgeCompositions.h"
#include "rules/ReelStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Has the outcome code decide spins on a simulated machine and judges them by the stops the reels
// land on. A test writes offers, holds and the trail position into the play record, decides the
// spin, settles the reels and then evaluates the line. The order matters: the decision sets the
// targets, and only settling brings the reels to rest. The record lives as long as the fixture, so
// loops write their inputs again before each spin. Further tests compare the nudge searches with
// plain walks over the strips, and play through each sequence of nudges by recursion.
class OutcomeTest : public testing::Test {
protected:
    /// Decides a spin on a fresh offer record and lets the reels land at once.
    void spin()
    {
        m_machine.outcome().decideSpin();
        m_machine.reels().settle();
    }
    void setStops(const ReelStops& stops) { m_machine.reels().setPositions(stops.data()); }
    ReelStops stops() { return m_machine.context().currentStops(); }
    WinInfo line()
    {
        WinInfo info;
        // With null for the stops the line is evaluated where the reels stand now; tests that
        // judge a planned landing pass the targets instead.
        m_machine.context().evaluateLine(nullptr, &info);
        return info;
    }
    int numberAt(int reel, int stop) const
    {
        // Adding 16 first lets a stop just before the strip's start wrap round: -1 reads stop 15.
        // Stops down to -16 work. The numbers come from the game's strips, not from strips set on
        // the machine.
        return trailNumberOf(kReelStrips[static_cast<std::size_t>(reel)][static_cast<std::size_t>((stop + 16) % 16)]);
    }

    CPlaySimulator m_machine{ SimulatorOptions{} };
    PlayRecord& m_record = m_machine.record();
};

} // namespace

TEST_F(OutcomeTest, WithoutAnOfferTheReelsNeverStopOnAWin)
{
    for (int i = 0; i < 3000; ++i) {
        m_record.offers = OfferRecords{};
        m_record.offers.freeNudges = i % 2 == 0;
        // Runs through 0 to 7 but puts 3 in place of 4, so no spin starts with the trail already
        // on four.
        m_record.trail.position = i % 8 == 4 ? 3 : i % 8;
        // Taken before the spin, so the sums below start from the position the decision was given.
        const int trail = m_record.trail.position;
        spin();
        const WinInfo shown = line();
        ASSERT_EQ(shown.value, 0) << "play " << i;
        ASSERT_NE(trail + shown.totalNumber, 4) << "no trail-four permission was given";
        ASSERT_LT(trail + shown.totalNumber, 8);
        if (m_record.spin.nudgesAvailable) {
            // Free nudges reach no win and neither finish the trail nor stop it on 4.
            ASSERT_FALSE(m_machine.outcome().findNudgeWin(nullptr, m_record.spin.nudgeCount, nullptr));
            const ReelStops at = stops();
            ASSERT_FALSE(m_machine.outcome().trailHitsFourWithNudges(at.data(), m_record.spin.nudgeCount));
            // The last argument adds the numbers already on the line, so the starting position is
            // the right one to add to.
            ASSERT_LT(trail + m_machine.outcome().maxTrailWithNudges(at.data(), m_record.spin.nudgeCount, true), 8);
        }
    }
    // A zero count shows that each losing landing above came from the search itself and not from
    // the fail-safe stops.
    EXPECT_EQ(m_machine.journal().value("FindPosition[Failed]"), 0);
}

TEST_F(OutcomeTest, TheTrailStandsOnFourOnlyWithPermission)
{
    int onFour = 0;
    for (int i = 0; i < 2000; ++i) {
        m_record.offers = OfferRecords{};
        m_record.offers.trailFour.set = i % 2 == 1;
        m_record.trail.position = 3;
        spin();
        // From position 3 a total of 1 stands the trail on 4, so this is the one total that needs
        // the permission.
        if (line().totalNumber == 1) {
            ASSERT_TRUE(m_record.offers.trailFour.set) << "play " << i;
            ++onFour;
        }
    }
    EXPECT_GT(onFour, 0) << "with permission a total of 1 does come up";
}

TEST_F(OutcomeTest, HoldingAllThreeReelsMovesNothing)
{
    setStops({ 10, 14, 8 });   // trail numbers 3, 4 and 3
    m_record.spin.holdsEnabled = true;
    m_record.spin.held = { true, true, true };
    m_record.offers.holdOnWin = RowOffer{ true, kRowCherries, 0 };
    // The numbers on the held stops add up to 3 + 4 + 3 = 10, more than the 8 that fills the
    // trail, so the trail offer can be met without moving a reel.
    m_record.offers.trailWinHold = TrailOffer{ true, 0, 800 };
    m_record.trail.heldCount = 1;
    m_machine.outcome().decideSpin();
    // The reels are not settled first, so this shows that decideSpin itself set nothing in motion.
    EXPECT_FALSE(m_machine.reels().isMoving(-1));
    EXPECT_EQ(stops(), (ReelStops{ 10, 14, 8 }));
    // One bit for each held reel: 1 + 2 + 4 = 7.
    EXPECT_EQ(m_record.spin.heldMask, 7);
    EXPECT_EQ(m_machine.journal().value("Hold-OnWin[Taken]", "Cherries"), 1);
    EXPECT_EQ(m_machine.journal().value("TrailWin-Hold[Taken]"), 1) << "the held numbers fill the trail";
}

TEST_F(OutcomeTest, APairHeldThreeTimesCompletesTheOfferedWin)
{
    setStops({ 5, 1, 2 });   // cherries on reels 1 and 2, a treble bar on reel 3
    for (int spinNumber = 1; spinNumber <= 3; ++spinNumber) {
        SCOPED_TRACE(spinNumber);
        // Clearing the offers leaves the hold count alone, because that is kept in the spin part
        // of the record.
        m_record.offers = OfferRecords{};
        if (spinNumber == 3)
            m_record.offers.hold3OnAPair = RowOffer{ true, kRowCherries, 3 };
        m_record.spin.holdsEnabled = true;
        m_record.spin.held = { true, true, false };
        spin();
        EXPECT_EQ(stops()[0], 5);
        EXPECT_EQ(stops()[1], 1);
        if (spinNumber < 3) {
            // The count reads 1 and then 2 while the pair is held, and goes back to 0 once the
            // third spin has paid the win.
            EXPECT_EQ(m_record.spin.consecutiveHolds, spinNumber);
            EXPECT_EQ(line().value, 0);
        }
    }
    EXPECT_EQ(line().winIndex, kRowCherries);
    EXPECT_EQ(line().value, 100);
    EXPECT_EQ(m_record.spin.consecutiveHolds, 0);
    EXPECT_EQ(m_machine.journal().value("Hold-3OnAPair[Taken]", "Cherries"), 1);
}

TEST_F(OutcomeTest, PlacesEveryRowExactly)
{
    for (int row = 0; row < kWinRows; ++row) {
        SCOPED_TRACE(row);
        for (int i = 0; i < 50; ++i) {
            // Positions 0 to 3 lie below four, so a trail on 4 in the loop further down can only
            // come from the placed stops.
            m_record.trail.position = i % 4;
            ASSERT_TRUE(m_machine.outcome().placeWin(row, true));
            WinInfo placed;
            // placeWin only writes targets and the reels have not moved, so the targets are
            // evaluated instead of the current stops.
            ASSERT_TRUE(m_machine.context().evaluateLine(m_record.spin.targets.data(), &placed));
            ASSERT_EQ(placed.winIndex, row);
            // Adds the numbers reel by reel, as the trail can also stand on 4 between two reels.
            int running = m_record.trail.position;
            bool stoodOnFour = false;
            for (int r = 0; r < 3; ++r) {
                running += numberAt(r, m_record.spin.targets[static_cast<std::size_t>(r)]);
                stoodOnFour = stoodOnFour || running == 4;
            }
            // Passing through 4 is accepted only when the trail fills: from 2, the numbers 2, 4, 0
            // give 4 and then 8 and pass, while 2, 0, 0 stay on 4 and fail.
            ASSERT_TRUE(!stoodOnFour || running >= 8);
            if (row == kRowMixed7s) {
                const int a = symbolOf(kReelStrips[0][static_cast<std::size_t>(m_record.spin.targets[0])]);
                const int b = symbolOf(kReelStrips[1][static_cast<std::size_t>(m_record.spin.targets[1])]);
                const int c = symbolOf(kReelStrips[2][static_cast<std::size_t>(m_record.spin.targets[2])]);
                ASSERT_FALSE(a == b && b == c) << "never three sevens of one colour";
            }
        }
    }
    // Rows outside the plan are refused, and a reel index of 3, one past the last reel, gives -1
    // instead of a stop.
    EXPECT_FALSE(m_machine.outcome().placeWin(12, true));
    EXPECT_EQ(m_machine.outcome().pickStop(3, 1), -1);
    EXPECT_EQ(m_machine.outcome().pickStop(0, 11), -1);
}

TEST_F(OutcomeTest, NudgableOffersLoseOnTheLineAndReachTheirWin)
{
    struct Case { int row; int firstReel; };
    // For the single cash rows firstReel is the one reel that carries the winning symbol; -1 marks
    // rows that need all three reels.
    const Case cases[] = { { kRow50p, 0 }, { kRow1Pound, 1 }, { kRow2Pound, 2 }, { kRowCherries, -1 }, { kRowBlue7s, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        int bonus = 0;
        int several = 0;
        for (int i = 0; i < 1500; ++i) {
            m_record.offers = OfferRecords{};
            m_record.offers.reelWinNudgable = RowOffer{ true, c.row, 0 };
            m_record.trail.position = 0;
            spin();
            ASSERT_TRUE(m_record.spin.nudgesAvailable);
            ASSERT_EQ(line().value, 0);
            // The best reachable win is worth the offered row (another row of equal value may
            // stand first in the plan), never more.
            ASSERT_EQ(m_record.spin.nudgeTarget.value, rowValue(kWinPlans[0][static_cast<std::size_t>(c.row)], 50));
            // The bonus nudge is kept apart from nudgeCount, so the full number in reach is the
            // sum: a count of 3 with a bonus makes 4.
            const int n = m_record.spin.nudgeCount + (m_record.spin.bonusNudge ? 1 : 0);
            if (c.firstReel >= 0) {
                // The cash reel was stepped first, so its cash stop (15) lies 1..n nudges back.
                const int away = (stops()[static_cast<std::size_t>(c.firstReel)] - 15 + 16) % 16;
                ASSERT_GE(away, 1);
                ASSERT_LE(away, n);
            }
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 4);
            if (m_record.spin.bonusNudge) {
                ASSERT_GT(n, 1) << "a single nudge is never turned into a bonus";
                ++bonus;
            }
            several += n > 1 ? 1 : 0;
        }
        // The share is taken of spins with more than one nudge, since a single nudge cannot become
        // a bonus: 200 bonuses in 1000 such spins give 0.20. The cast keeps the division from
        // being done in integers.
        EXPECT_NEAR(static_cast<double>(bonus) / several, 0.20, 0.05);
    }
}

TEST_F(OutcomeTest, TheFailSafeStopsCarryNoTrailNumbers)
{
    // Strips on which every line wins: the free search can never succeed.
    for (int r = 0; r < 3; ++r) {
        // Each stop gets the same symbol but keeps its own trail number, so numberAt still tells
        // the right number for the stops checked below.
        std::array<int, 16> cherries{};
        for (int s = 0; s < 16; ++s)
            cherries[static_cast<std::size_t>(s)] = makeCode(1, numberAt(r, s));
        m_machine.reels().setStrip(r, cherries.data());
    }
    for (int i = 1; i <= 40; ++i) {
        m_record.offers = OfferRecords{};
        m_record.offers.freeNudges = true;
        spin();
        // Counting from 1 lets the journal be compared with the loop counter: each spin must add
        // exactly one failure.
        EXPECT_EQ(m_machine.journal().value("FindPosition[Failed]"), i);
        // The fail-safe landing also withdraws the free nudges that were granted just before the
        // spin.
        EXPECT_FALSE(m_record.offers.freeNudges);
        EXPECT_FALSE(m_record.spin.nudgesAvailable);
        const ReelStops at = stops();
        for (int r = 0; r < 3; ++r) {
            ASSERT_LE(at[static_cast<std::size_t>(r)], 14);
            ASSERT_EQ(numberAt(r, at[static_cast<std::size_t>(r)]), 0);
        }
        // Neighbouring reels must rest on different stops; reels 1 and 3 are not compared with
        // each other.
        ASSERT_NE(at[0], at[1]);
        ASSERT_NE(at[1], at[2]);
    }
}

TEST_F(OutcomeTest, NudgeSearchesCountTheStopsTheyBringIn)
{
    COutcome& outcome = m_machine.outcome();
    WinInfo found;
    const int stops[3] = { 0, 2, 2 };   // Jackpot, treble bar, treble bar: 50p one nudge up on reel 1
    // Without nudges nothing is in reach, and the result must still come back with a value of 0.
    EXPECT_FALSE(outcome.findNudgeWin(stops, 0, &found));
    EXPECT_EQ(found.value, 0);
    // The nudge takes reel 1 from stop 0 back to stop 15, where its cash symbol is.
    EXPECT_TRUE(outcome.findNudgeWin(stops, 1, &found));
    EXPECT_EQ(found.winIndex, kRow50p);
    EXPECT_EQ(found.nudges, (std::array<std::int32_t, 3>{ 1, 0, 0 }));
    const int jackpots[3] = { 1, 1, 1 };   // the jackpot stops sit one nudge above each reel's line
    // Each reel needs one nudge, from stop 1 to stop 0, so three are just enough.
    EXPECT_TRUE(outcome.findNudgeWin(jackpots, 3, &found));
    EXPECT_EQ(found.winIndex, kRowJackpot);
    EXPECT_EQ(found.value, 10000);
    EXPECT_EQ(found.totalNumber, 2) << "the numbers of the stops passed on the way";

    // Reel 1 at stop 5: one nudge brings in stop 4, which carries a 2.
    const int trailStops[3] = { 5, 0, 0 };
    EXPECT_EQ(outcome.maxTrailWithNudges(trailStops, 1, false), 2);
    // From stop 0 the two nudges pass stop 15 and reach stop 14, which carries the 4. Two nudges
    // of reel 1 would bring only 2 + 0.
    EXPECT_EQ(outcome.maxTrailWithNudges(trailStops, 2, true), 4) << "two nudges of reel 2 bring in its 4";
    // One nudge of reel 1 makes 2 + 2 = 4. From position 1 the same nudge makes 3, and the trail
    // stays there until the fourth nudge adds 1.
    m_record.trail.position = 2;
    EXPECT_TRUE(outcome.trailHitsFourWithNudges(trailStops, 1));
    m_record.trail.position = 1;
    EXPECT_FALSE(outcome.trailHitsFourWithNudges(trailStops, 3));
    EXPECT_TRUE(outcome.trailHitsFourWithNudges(trailStops, 4)) << "four nudges of reel 1 pass 2, 0, 0, 1";
}

namespace {

// The nudge searches as the rules word them, walked stop by stop over any strips.
using Strips = std::array<std::array<int, kStopsPerReel>, kReelCount>;

// The double remainder accepts any stop, however far below 0 or above 15: -19 becomes -3, then 13.
// The walks depend on this, as they subtract nudges from unwrapped stops.
int walkedNumber(const Strips& strips, int reel, int stop)
{
    return trailNumberOf(strips[static_cast<std::size_t>(reel)][static_cast<std::size_t>(((stop % 16) + 16) % 16)]);
}

/// The most trail numbers a sharing of n nudges brings, and the first reel nudged by the first
/// sharing that brings them.
std::pair<int, int> walkedMostTrail(const Strips& strips, const int* stops, int n, bool includeLine)
{
    int best = 0;
    int firstReel = 0;
    bool first = true;
    for (const NudgeShare& share : nudgeCompositions(n)) {
        // Each reel adds the numbers of the stops its share brings in, from k = 1. Starting at k =
        // 0 adds the number now on the line as well, even for a reel that gets no nudge.
        int sum = 0;
        for (int r = 0; r < kReelCount; ++r)
            for (int k = includeLine ? 0 : 1; k <= share[static_cast<std::size_t>(r)]; ++k)
                sum += walkedNumber(strips, r, stops[r] - k);
        // The strict comparison keeps the earlier sharing on a tie, so the reel returned depends
        // on the order in which nudgeCompositions lists them.
        if (first || sum > best)
            firstReel = share[0] > 0 ? 0 : share[1] > 0 ? 1 : 2;
        best = first ? sum : std::max(best, sum);
        first = false;
    }
    return { best, firstReel };
}

bool walkedHitsFour(const Strips& strips, int trail, const int* stops, int n)
{
    // The position passed in is the one before landing, so the numbers on the line are added
    // before any nudge is walked.
    for (int r = 0; r < kReelCount; ++r)
        trail += walkedNumber(strips, r, stops[r]);
    // Smaller numbers of nudges are walked too, since not all n have to be used.
    for (int k = 1; k <= n; ++k)
        for (const NudgeShare& share : nudgeCompositions(k)) {
            // Tested after each single stop: going from 3 to 5 does not count as a hit, while a
            // stop with number 0 does if the trail is already on 4.
            int running = trail;
            for (int r = 0; r < kReelCount; ++r)
                for (int j = 1; j <= share[static_cast<std::size_t>(r)]; ++j)
                    if ((running += walkedNumber(strips, r, stops[r] - j)) == 4)
                        return true;
        }
    return false;
}

/// Whether some row comes onto the line within n nudges, each reel nudged back to its symbol.
bool walkedWinInReach(const Strips& strips, const int* stops, int n)
{
    for (int row = 0; row < kWinRows; ++row) {
        const WinPlanEntry& entry = kWinPlans[0][static_cast<std::size_t>(row)];
        int steps = 0;
        for (int r = 0; r < kReelCount; ++r) {
            // A single cash row needs only its own reel, at index row - kRow50p; the other two add
            // no steps.
            if (isSingleCashRow(row) && r != row - kRow50p)
                continue;
            int k = 0;
            while (k < 16 && !rowHasSymbol(entry, symbolOf(strips[static_cast<std::size_t>(r)][static_cast<std::size_t>(((stops[r] - k) % 16 + 16) % 16)])))
                ++k;
            // A symbol missing from the strip costs 17 steps, more than the 5 nudges the test goes
            // up to, which keeps the row out of reach.
            steps += k < 16 ? k : 17;
        }
        if (steps <= n)
            return true;
    }
    return false;
}

} // namespace

TEST_F(OutcomeTest, EveryStopTripleAnswersTheNudgeSearchesAsTheWalksDo)
{
    // The game's strips, and the same symbols with numbers up to 9, which take the trail past 4
    // at once and sums past what the tables follow.
    const Strips game{ kReelStrips[0], kReelStrips[1], kReelStrips[2] };
    // The numbers run from 0 to 9: on reel index 1, stop 2 gets (14 + 3) % 10 = 7. The symbols
    // stay as they are, so only the trail answers differ between the two sets.
    const Strips heavy = [&game] {
        Strips strips{};
        for (int r = 0; r < kReelCount; ++r)
            for (int s = 0; s < kStopsPerReel; ++s)
                strips[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)] =
                    makeCode(symbolOf(game[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)]), (s * 7 + r * 3) % 10);
        return strips;
    }();
    COutcome& outcome = m_machine.outcome();
    for (const Strips* strips : { &game, &heavy }) {
        SCOPED_TRACE(strips == &game ? "game strips" : "heavy numbers");
        for (int r = 0; r < kReelCount; ++r)
            m_machine.reels().setStrip(r, (*strips)[static_cast<std::size_t>(r)].data());
        for (int triple = 0; triple < 4096; ++triple) {
            // Takes triple apart as three base-16 digits, which gives 16 * 16 * 16 = 4096 cases.
            // For 291 the digits are 1, 2 and 3, and the stops become 1, 18 and -13.
            const int stops[3] = { triple / 256, triple / 16 % 16 + 16, triple % 16 - 16 };   // unwrapped, as callers may pass
            SCOPED_TRACE(testing::Message() << "stops " << stops[0] << ", " << stops[1] << ", " << stops[2]);
            for (int n = 0; n <= 5; ++n) {
                ASSERT_EQ(outcome.maxTrailWithNudges(stops, n, false), walkedMostTrail(*strips, stops, n, false).first) << n;
                ASSERT_EQ(outcome.maxTrailWithNudges(stops, n, true), walkedMostTrail(*strips, stops, n, true).first) << n;
                ASSERT_EQ(outcome.mostTrailReel(stops, n), walkedMostTrail(*strips, stops, n, false).second) << n;
                WinInfo found;
                const bool reach = walkedWinInReach(*strips, stops, n);
                // Asked with and without a result record, because the answer must not depend on
                // whether the caller wants the details.
                ASSERT_EQ(outcome.findNudgeWin(stops, n, nullptr), reach) << n;
                ASSERT_EQ(outcome.findNudgeWin(stops, n, &found), reach) << n;
                ASSERT_EQ(found.value > 0, reach) << n;
                // Starts well below zero so that large sums can also land on 4: from -12 it takes
                // 16. The step is 1, 2 or 3 depending on the triple, which saves time and still
                // varies the positions tested.
                for (int trail = -12; trail <= 8; trail += triple % 3 + 1) {
                    // The search reads the position from the play record and not from an argument,
                    // so it has to be written before each call.
                    m_record.trail.position = trail;
                    ASSERT_EQ(outcome.trailHitsFourWithNudges(stops, n), walkedHitsFour(*strips, trail, stops, n))
                        << "n " << n << ", trail " << trail;
                }
            }
        }
    }
}

TEST_F(OutcomeTest, DropInsLandOneStopShortThenDropTheWinIn)
{
    for (int row : { kRowCherries, kRowTrebleBars, kRow1Pound }) {
        SCOPED_TRACE(row);
        for (int i = 0; i < 100; ++i) {
            m_record.offers = OfferRecords{};
            m_record.offers.reelWinDropIn = DropInOffer{ true, row, 0, 1 };
            m_record.trail.position = 0;
            // spin() is not used here because it would settle the reels at once, and the near miss
            // can be checked only between decision and settling.
            m_machine.outcome().decideSpin();
            ASSERT_TRUE(m_record.offers.reelWinDropIn.set) << "raised again while the drop-in runs";
            WinInfo nearMiss;
            // The targets hold the first landing, which must lose; settling then runs the drop-in
            // and puts the win on the line.
            ASSERT_FALSE(m_machine.context().evaluateLine(m_record.spin.targets.data(), &nearMiss));
            m_machine.reels().settle();
            const WinInfo landed = line();
            ASSERT_EQ(landed.winIndex, row);
            ASSERT_GT(landed.value, 0);
        }
    }
    // Three rows of 100 spins each, every one counted once.
    EXPECT_EQ(m_machine.journal().value("ReelWin-DropIn[Taken]"), 300);
}

TEST_F(OutcomeTest, ATrailDropInShowsACashSymbolOnEveryReel)
{
    m_record.offers.trailWinDropIn = TrailOffer{ true, 1, 2000 };
    spin();
    EXPECT_EQ(line().winIndex, kRowAllCash);
    EXPECT_TRUE(m_record.offers.trailWinDropIn.set) << "the feature award still reads it";
}

namespace {

/// The trail after every way of using up to n nudges from the present stops, in any order, and
/// whether the line then wins: calls visit(trail, wins) once per sequence of nudges.
template <typename Visit>
void everyNudgeSequence(CPlaySimulator& machine, int trail, int n, Visit&& visit)
{
    // Ends the recursion. With three nudges there are 3 + 9 + 27 = 39 visits, one for each
    // sequence of one to three nudges.
    if (n == 0)
        return;
    ReelSet& reels = machine.reels();
    for (int reel = 0; reel < kReelCount; ++reel) {
        ReelStops stops = machine.context().currentStops();
        const ReelStops before = stops;
        stops[static_cast<std::size_t>(reel)] = (stops[static_cast<std::size_t>(reel)] + 15) % 16;   // one stop back
        reels.setPositions(stops.data());
        // Only the number of the stop just brought in is added; the numbers on the line at the
        // start must already be in the trail passed in.
        const int moved = trail + trailNumberOf(reels.codeAt(reel, -1));
        visit(moved, machine.context().evaluateLine(nullptr, nullptr));
        everyNudgeSequence(machine, moved, n - 1, visit);
        // Puts the stops back before the next reel is tried, so that each branch starts from the
        // same line and the caller finds the reels as they were.
        reels.setPositions(before.data());
    }
}

} // namespace

TEST_F(OutcomeTest, FreeNudgesUsedAnyWayNeverWinFillOrStandTheTrailOnFour)
{
    int given = 0;
    for (int i = 0; i < 3000; ++i) {
        m_record.offers = OfferRecords{};
        m_record.offers.freeNudges = true;
        m_record.trail.position = i % 4;
        const int start = m_record.trail.position;
        spin();
        // Free nudges are not given on every spin even when the offer is set; the final count
        // makes sure that enough spins were really examined.
        if (!m_record.spin.nudgesAvailable)
            continue;
        ++given;
        // The walk adds only stops brought in by nudges, so the numbers the spin landed on are
        // counted here first.
        const int landed = start + line().totalNumber;
        ASSERT_NE(landed, 4);
        everyNudgeSequence(m_machine, landed, m_record.spin.nudgeCount, [&](int trail, bool wins) {
            ASSERT_FALSE(wins) << "play " << i;
            ASSERT_NE(trail, 4) << "play " << i << ": the trail stands on 4 without the permission";
            ASSERT_LT(trail, 8) << "play " << i;
        });
    }
    EXPECT_GT(given, 1000);
}

TEST_F(OutcomeTest, NudgableOffersWithAReelHeldAreCheckedWhereTheReelsLand)
{
    // Cherries on reel 1 (stop 5) and reel 2 (stop 1); the one-pound cash symbol is reel 2's stop 15.
    struct Case { int row; std::array<bool, 3> held; bool offered; };
    const Case cases[] = {
        { kRowCherries, { true, false, false }, true },
        { kRowCherries, { false, true, false }, true },
        { kRowCherries, { true, true, false },  true },
        { kRow1Pound,   { true, false, false }, true },
        { kRow1Pound,   { false, true, false }, false },   // its own reel is held: no nudge can bring it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " held " << c.held[0] << c.held[1] << c.held[2]);
        const int prize = rowValue(kWinPlans[0][static_cast<std::size_t>(c.row)], 50);
        int offered = 0;
        for (int i = 0; i < 400; ++i) {
            // The previous spin moved the reels that were not held, so the known symbols are set
            // up again before each one.
            setStops({ 5, 1, 2 });
            m_record.offers = OfferRecords{};
            m_record.offers.reelWinNudgable = RowOffer{ true, c.row, 0 };
            m_record.trail.position = 0;
            m_record.spin.holdsEnabled = true;
            m_record.spin.held = c.held;
            spin();
            for (int r = 0; r < kReelCount; ++r) {
                if (c.held[static_cast<std::size_t>(r)]) {
                    // Held reels must rest exactly where they were set; only the others may be
                    // used to arrange the offer.
                    ASSERT_EQ(stops()[static_cast<std::size_t>(r)], (ReelStops{ 5, 1, 2 })[static_cast<std::size_t>(r)]);
                }
            }
            if (!m_record.spin.nudgesAvailable)
                continue;
            ++offered;
            // Where the reels actually rest: a losing line, the offered win within reach and no better.
            const int n = m_record.spin.nudgeCount + (m_record.spin.bonusNudge ? 1 : 0);
            ASSERT_EQ(line().value, 0) << "spin " << i;
            WinInfo reach;
            m_machine.outcome().findNudgeWin(nullptr, n, &reach);
            // Equality checks both sides: the offered value is in reach, and no better row is.
            ASSERT_EQ(reach.value, prize) << "spin " << i;
            const ReelStops at = stops();
            // The position is 0 in this test, and false leaves out the numbers on the line, so
            // those are added separately.
            ASSERT_LT(line().totalNumber + m_machine.outcome().maxTrailWithNudges(at.data(), n, false), 8);
            ASSERT_FALSE(m_machine.outcome().trailHitsFourWithNudges(at.data(), n)) << "spin " << i;
        }
        // A spin that cannot honour the offer gives no nudges, so the last case must end with a
        // count of zero and the others with at least one.
        EXPECT_EQ(offered > 0, c.offered);
    }
}

TEST_F(OutcomeTest, AStraightWinFillsTheTrailOnlyWhenATrailOfferPlansTheFeature)
{
    for (bool trailOffer : { false, true }) {
        SCOPED_TRACE(trailOffer ? "with a trail offer" : "without a trail offer");
        int filled = 0;
        for (int row : { kRowCherries, kRowTrebleBars, kRow50p, kRow2Pound }) {
            SCOPED_TRACE(row);
            for (int i = 0; i < 300; ++i) {
                m_record.offers = OfferRecords{};
                m_record.offers.reelWinStraight = RowOffer{ true, row, 0 };
                if (trailOffer)
                    m_record.offers.trailWinHold = TrailOffer{ true, 1, 1200 };
                // So close to the end small numbers already fill the trail: from 6 a total of 2
                // makes 8, from 7 a total of 1 is enough.
                m_record.trail.position = 5 + i % 3;   // a held trail, 5 to 7
                m_record.trail.heldCount = 1;
                const int start = m_record.trail.position;
                spin();
                // The offered row must be shown in both runs, so keeping the trail from filling
                // may change which stops are used but not the win.
                ASSERT_EQ(line().winIndex, row) << "the offered line is shown";
                ASSERT_GT(line().value, 0);
                if (start + line().totalNumber >= 8)
                    ++filled;
            }
        }
        if (trailOffer) {
            // Proves that these rows can fill the trail from 5 to 7, which gives the zero in the
            // other run its meaning.
            EXPECT_GT(filled, 0);
        } else {
            EXPECT_EQ(filled, 0) << "a full trail would start a feature no offer planned";
        }
    }
}
