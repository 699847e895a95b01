// The gamble ladder through whole plays: turns won and lost by forced draws, the loss divisor,
// the jackpot reached by gambling, the exchange rungs and the decision that collects by itself.
#include "tests/app/PlayHarness.h"

#include "app/play/GambleLadder.h"
#include "engine/CEngine.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

// These numbers serve twice: as the button handed to tap() and as the lamp line handed to
// lampState(), so a button and its lamp share one number.
constexpr int kCollect = 1;
constexpr int kExchange = 2;
constexpr int kGamble = 7;

// A turn's draws: first whether a reel win is due (at 0 % of the cycle it is when the draw is
// below 11), then the turn itself against its chance.
std::uint32_t turnSeed(bool due, const std::function<bool(int)>& turn)
{
    // The predicates stand in the order of the draws. Because the first one fixes on which side of
    // 11 its draw falls, a caller's chance holds only for the due value it passed.
    return seedForDraws({ [due](int d) { return due ? d < 11 : d >= 11; }, turn });
}

// Seeds and taps in one go: a draw taken between the two would use up the one meant for the due
// test and shift the turn onto the wrong number.
void gambleWithSeed(PlayHarness& harness, std::uint32_t seed)
{
    CEngine::get().getRandom().setSeed(seed);
    harness.tap(kGamble);
}

} // namespace

TEST(GambleLadderTest, TheChanceIsTheRungsOddsOrEightyFiveWhenDueOverTheLossDivisor)
{
    // Odds are divided in whole numbers. Rung 2 has 40 %, so a divisor of 2 gives 20; when a win
    // is due the 85 % replaces the odds before the division, and 85 / 2 gives 42. Rung 7 is the
    // top and has no chance to go higher.
    struct Case { int rung; bool due; int divisor; int chance; };
    const Case cases[] = {
        { 0, false, 1, 50 }, { 3, false, 1, 25 }, { 2, false, 2, 20 }, { 6, false, 1, 10 },
        { 6, true, 1, 85 },  { 2, true, 2, 42 }, { 7, false, 1, 0 },  { 5, false, 3, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rung);
        EXPECT_EQ(gambleChance(c.rung, c.due, c.divisor), c.chance);
    }
    // The index counts exchange rungs, not ladder rungs: rung 3 is the first (0), rung 5 the
    // second (1), and -1 means the rung has no exchange.
    EXPECT_EQ(exchangeIndexOf(3), 0);
    EXPECT_EQ(exchangeIndexOf(5), 1);
    for (int rung : { 0, 1, 2, 4, 6, 7 })
        EXPECT_EQ(exchangeIndexOf(rung), -1) << rung;
}

TEST(WinGambleTest, ALostTurnOnRungThreeDropsToRungTwoAtHalfItsOdds)
{
    IdleHarness harness;
    ASSERT_TRUE(harness.playToDecision(kRowDoubleBars));
    ASSERT_EQ(harness.machine().win().rung(), 3);
    // Rung 3 wins below 25 when no win is due, so a draw of 25 or more loses. The loss costs one
    // rung and raises the divisor to 2, which the next turn must then use.
    gambleWithSeed(harness, turnSeed(false, [](int d) { return d >= 25; }));
    EXPECT_EQ(harness.machine().win().rung(), 2);
    EXPECT_EQ(harness.machine().win().lossDivisor(), 2);
    EXPECT_EQ(harness.record().lineResult.value, 300);
    ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Decision, 3.0)) << "another turn follows";

    // Rung 2's odds are 40 %; halved they are 20 %, so a draw of 25 loses.
    gambleWithSeed(harness, turnSeed(false, [](int d) { return d >= 20 && d < 40; }));
    // The draw lies in 20..39, which would have won at rung 2's full 40 %. Landing on rung 1
    // therefore proves that the divisor was applied to the turn.
    EXPECT_EQ(harness.machine().win().rung(), 1);
    EXPECT_EQ(harness.record().lineResult.value, 200);
    ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Decision, 3.0));
    harness.tap(kCollect);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
    // The play cost 50 and the value left after two losses is 200, so the wallet ends at 1150; the
    // 300 shown in between is not paid.
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 200);
}

TEST(WinGambleTest, LosingCherriesLosesTheWinAndTheRefusedAwardOfNothingIsCounted)
{
    IdleHarness harness;
    // Meters carry on from play to play, so the test keeps the earlier readings and checks
    // differences.
    const long invalid = meter("Invalid GameWin");
    const long lost = meter("Gamble", "Lose");
    ASSERT_TRUE(harness.playToDecision(kRowCherries));
    gambleWithSeed(harness, turnSeed(false, [](int d) { return d >= 50; }));
    // Cherries are rung 0, so a loss has no lower rung to fall to and the rung becomes -1, meaning
    // no win is left. The play still runs to its end with an award of nothing, and that award
    // moves the invalid win meter.
    EXPECT_EQ(harness.machine().win().rung(), -1);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50);
    EXPECT_EQ(meter("Invalid GameWin"), invalid + 1);
    EXPECT_EQ(meter("Gamble", "Lose"), lost + 0) << "lost on the first turn offered";
}

TEST(WinGambleTest, WinningFromRedSevensGivesTheJackpotPresentedAgainAndPaidAtEveryStake)
{
    // The jackpot is 200 times the stake, for example 200 * 50 = 10000. Each stake gets a harness
    // of its own, so every case starts from 1000 and a fresh cycle.
    struct Case { int stake; int jackpot; };
    const Case cases[] = { { 50, 10000 }, { 100, 20000 }, { 200, 40000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stake);
        HarnessOptions options;
        options.stake = c.stake;
        IdleHarness harness(options);
        ASSERT_TRUE(harness.playToDecision(kRowRed7s));
        // Red sevens are rung 6 with 10 % when no win is due, so a draw below 10 climbs to the
        // jackpot row.
        gambleWithSeed(harness, turnSeed(false, [](int d) { return d < 10; }));
        EXPECT_EQ(harness.record().lineResult.winIndex, kRowJackpot) << "a fresh cycle's bank can give the jackpot";
        EXPECT_EQ(harness.record().lineResult.value, c.jackpot);
        ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Presented, 5.0)) << "the jackpot is presented";
        ASSERT_TRUE(harness.runUntilState(PlayState::EndOfPlay, 12.0));
        ASSERT_TRUE(harness.runUntilState(PlayState::RepeatChance, 2.0));
        EXPECT_EQ(harness.wallet().spendable, 1000 - c.stake + c.jackpot);
        EXPECT_EQ(harness.game().game().jackpotRepeat[0], 1);
    }
}

TEST(WinGambleTest, TheLadderStopsAtAnAffordableRung)
{
    IdleHarness harness;
    ASSERT_TRUE(harness.playToDecision(kRowCherries));
    // The bank is cut only after the decision is reached, so the play that leads there is
    // untouched. The draw below 5 would win at rung 0's 50 %; the bank alone turns it into a loss.
    harness.game().cycles().current().reelBank = 150;
    gambleWithSeed(harness, turnSeed(false, [](int d) { return d < 5; }));
    EXPECT_EQ(harness.machine().win().rung(), -1) << "200 cannot be afforded from 150: the turn is lost";
}

TEST(WinGambleTest, OnlyRungsThreeAndFiveExchangeForTheirFeatures)
{
    // A null feature marks a rung without an exchange, and both names are null together. The loop
    // relies on that when it decides which meters to read and which branch to take.
    struct Case { int rung; const char* feature; const char* entry; };
    const Case cases[] = {
        { 0, nullptr, nullptr }, { 1, nullptr, nullptr }, { 2, nullptr, nullptr },
        { 3, "CashGrab", "Exchange#1" }, { 4, nullptr, nullptr }, { 5, "LootShoot", "Exchange#2" },
        { 6, nullptr, nullptr },
    };
    IdleHarness harness;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rung);
        // One harness plays all seven rungs, so the wallet and the meters are read anew before
        // each play and compared by difference.
        const long before = harness.wallet().spendable;
        const long games = c.feature ? meter(c.feature, "Games") : 0;
        const long cash = c.feature ? meter(c.feature, "Cash") : 0;
        const long exchanges = c.entry ? meter("Gamble", c.entry) : 0;
        ASSERT_TRUE(harness.playToDecision(c.rung));
        harness.tap(kExchange);
        // On a rung without an exchange the tap must change nothing: the decision still stands,
        // and collecting pays the line's value as usual.
        if (!c.feature) {
            EXPECT_EQ(harness.machine().win().winStep(), WinState::Step::Decision) << "no exchange here";
            harness.tap(kCollect);
            ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
            EXPECT_EQ(harness.wallet().spendable, before - 50 + harness.record().lineResult.value);
            continue;
        }
        // Read before the award runs, because the award uses the exchange up and clears its taken
        // flag.
        const int prize = harness.game().game().exchange.prize;
        EXPECT_TRUE(harness.game().game().exchange.taken);
        ASSERT_TRUE(harness.runUntilState(PlayState::FeatureAward, 2.0));
        ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 60.0)) << "the feature award with its repeats";
        EXPECT_EQ(meter(c.feature, "Games"), games + 1);
        EXPECT_EQ(meter("Gamble", c.entry), exchanges + 1);
        EXPECT_GT(prize, 0);
        EXPECT_EQ(harness.wallet().spendable, before - 50 + (meter(c.feature, "Cash") - cash))
            << "the feature's win, not the line's";
        EXPECT_FALSE(harness.game().game().exchange.taken) << "the award used the exchange up";
    }
}

TEST(WinGambleTest, CollectingPutsOutTheDecisionsLampsWhileTheWinIsPaid)
{
    IdleHarness harness;
    ASSERT_TRUE(harness.playToDecision(3));   // an exchange rung: collect, gamble and exchange all lit
    harness.run(0.1);
    for (int line : { kCollect, kExchange, kGamble })
        EXPECT_NE(harness.shell().lampState(line), 0) << line;
    harness.tap(kCollect);
    ASSERT_EQ(harness.machine().win().winStep(), WinState::Step::Turn);
    // The lamps are read on the shell's side, so the link is synced before the dark state is
    // checked.
    harness.syncLink();
    for (int line : { kCollect, kExchange, kGamble })
        EXPECT_EQ(harness.shell().lampState(line), 0) << line;
}

TEST(WinGambleTest, TheDecisionCollectsByItselfAfterFifteenSeconds)
{
    IdleHarness harness;
    ASSERT_TRUE(harness.playToDecision(kRowMixed7s));
    // Stopping at 14.9 s and allowing 0.3 s more pins the timeout between 14.9 and 15.2 s.
    harness.run(14.9);
    EXPECT_EQ(harness.machine().win().winStep(), WinState::Step::Decision);
    ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Turn, 0.3));
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 200);
}

TEST(WinGambleTest, AQuitWhileAWinIsShownPaysItAndEndsThePlay)
{
    IdleHarness harness;
    const long cashOut = meter("CashOut");
    ASSERT_TRUE(harness.playToDecision(kRowMixed7s));
    // Copied before the quit, so that the meter, the shell and the wallet are all measured against
    // the win that was on screen.
    const int shown = harness.record().lineResult.value;
    ASSERT_GT(shown, 0);
    CEngine::get().setQuit(true);   // the shell's "term", or the inactivity guard
    EXPECT_FALSE(harness.half().stepFrame());
    harness.half().end();
    // The engine is shared by the whole test program; a quit flag left set would stop the frames
    // of the plays that follow.
    CEngine::get().setQuit(false);
    EXPECT_EQ(meter("CashOut"), cashOut + shown);
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0) << "the play's end went to the shell";
    harness.syncLink();
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + shown);
}
