// Whole plays through the in-credit half on the manual clock, against the cabinet's wallet: a
// loss, line wins collected and paid, the jackpot and its repeat chance, the Idle buttons, the
// trail bonus and the edge cases of money.
#include "tests/app/PlayHarness.h"

#include "engine/CEngine.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

constexpr int kCollect = 1;
constexpr int kBetUp = 5;
constexpr int kStart = 7;

// Game seconds until done() holds.
double secondsUntil(PlayHarness& harness, const std::function<bool()>& done, double limit)
{
    int frames = 0;
    // Time is counted in frames made, not read from a clock. The wait also ends when frame()
    // returns false, so a condition that never holds measures how long the half keeps running.
    while (!done() && frames * PlayHarness::kFrameMs < limit * 1000 && harness.frame())
        ++frames;
    return frames * PlayHarness::kFrameMs / 1000.0;
}

} // namespace

TEST(PlayFlowTest, ALosingPlayTakesTheStakeAndPaysNothing)
{
    IdleHarness harness;
    const long losing = meter("Losing Game");
    harness.armNothing();
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::Spinning, 1.0));
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 30.0)) << playStateName(harness.state());
    EXPECT_EQ(harness.wallet().spendable, 950);
    EXPECT_EQ(meter("Losing Game"), losing + 1);
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0);
}

TEST(PlayFlowTest, ACherryWinIsGambledOnlyWhenAskedAndPaidWhenCollected)
{
    IdleHarness harness;
    const long collected = meter("Gamble", "Collected");
    ASSERT_TRUE(harness.playToDecision(kRowCherries));
    EXPECT_EQ(harness.machine().win().rung(), 0);
    EXPECT_EQ(harness.record().trail.position, 0) << "a gamble loses the trail";
    harness.tap(kCollect);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 10.0));
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 100);
    // Collecting at the first decision leaves this meter as it was, although the win of 100 is
    // paid.
    EXPECT_EQ(meter("Gamble", "Collected"), collected + 0) << "collected on the first turn offered";
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0);
}

TEST(PlayFlowTest, CashWinsArePresentedForTwoSecondsAndPaidWithoutAGamble)
{
    struct Case { int row; int paid; };
    const Case cases[] = { { kRow50p, 50 }, { kRow1Pound, 100 }, { kRow2Pound, 200 } };
    IdleHarness harness;
    // The balance runs on through the cases, each adding its win less the stake of 50: 1000 stays
    // 1000 after the 50p row, then becomes 1050 and 1200.
    long expected = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const long gambles = meter("Gamble");
        harness.armReelWin(c.row);
        harness.tap(kStart);
        ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Presented, 10.0));
        // The wait above stops as soon as Presented is seen, so the time counted here is the whole
        // length of that step.
        const double shown = secondsUntil(harness, [&] { return harness.machine().win().winStep() != WinState::Step::Presented; }, 5.0);
        EXPECT_NEAR(shown, 2.0, 0.1);
        EXPECT_EQ(harness.machine().win().winStep(), WinState::Step::Payout) << "no gamble is offered";
        ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
        expected += c.paid - 50;
        EXPECT_EQ(harness.wallet().spendable, expected);
        EXPECT_EQ(meter("Gamble"), gambles);
    }
}

TEST(PlayFlowTest, AJackpotIsShownTenSecondsPaidAndOffersARepeatThatCannotWinWithoutAJackpotLeft)
{
    IdleHarness harness;
    harness.armReelWin(kRowJackpot);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Presented, 10.0));
    const double shown = secondsUntil(harness, [&] { return harness.machine().win().winStep() != WinState::Step::Presented; }, 15.0);
    EXPECT_NEAR(shown, 10.0, 0.1);
    ASSERT_TRUE(harness.runUntilState(PlayState::RepeatChance, 5.0)) << "the next play begins with the repeat chance";
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 10000);
    // The win used up the cycle's last jackpot. The chance is still offered, but its answer below
    // can only be no.
    EXPECT_EQ(harness.game().cycles().current().jackpotsLeft, 0);

    // No jackpot left in the cycle: the answer is no, and no stake is taken.
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
    EXPECT_EQ(harness.game().game().repeatPending, 0);
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 10000);
}

TEST(PlayFlowTest, ARepeatChanceAnswersItselfAfterFifteenSecondsAndAYesPaysTheJackpotAgain)
{
    IdleHarness harness;
    // Two jackpots are needed: the armed win takes one, and the repeat can be won only while one
    // is left.
    harness.game().cycles().current().jackpotsLeft = 2;
    harness.armReelWin(kRowJackpot);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::RepeatChance, 30.0));
    ASSERT_EQ(harness.game().cycles().current().jackpotsLeft, 1);
    // The chance is 50 %: the first draw of the answer is below 50.
    CEngine::get().getRandom().setSeed(seedForDraws({ [](int d) { return d < 50; } }));
    // No button is pressed, so the time covers the 15 s of waiting and the 2 s of result, 17 s in
    // all.
    const double answered = secondsUntil(harness, [&] { return harness.state() != PlayState::RepeatChance; }, 30.0);
    EXPECT_NEAR(answered, 15.0 + 2.0, 0.15) << "15 s to answer by itself, 2 s of result";
    EXPECT_EQ(harness.state(), PlayState::Win);
    ASSERT_TRUE(harness.runUntilState(PlayState::RepeatChance, 30.0)) << "a paid repeat offers the chance again";
    // The repeat costs a stake like any other play, so 50 is taken twice and 10000 paid twice,
    // which makes 20900.
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 10000 - 50 + 10000);
    EXPECT_EQ(harness.record().lineResult.winIndex, kRowJackpot);
}

TEST(PlayFlowTest, ARepeatWonAfterThePayoutCannotTakeItsStakeAndPaysNothing)
{
    IdleHarness harness;
    harness.game().cycles().current().jackpotsLeft = 2;
    harness.armReelWin(kRowJackpot);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::RepeatChance, 30.0));
    ASSERT_EQ(harness.cabinet().ask("refund"), "{\"ok\": true}");   // credit and bank paid out
    harness.syncLinkAfterShellMessage();
    // The draw is forced to a yes, so that the empty wallet is the only reason left for the repeat
    // not to be played. The seed is set just before the press, so that no other draw uses it up.
    CEngine::get().getRandom().setSeed(seedForDraws({ [](int d) { return d < 50; } }));
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntil([&] { return harness.state() != PlayState::RepeatChance; }, 5.0));
    EXPECT_EQ(harness.game().game().repeatPending, 0) << "the repeat is given up";
    // Three more seconds are run so that a win starting late would also be noticed.
    harness.run(3.0);
    EXPECT_NE(harness.state(), PlayState::Win);
    EXPECT_EQ(harness.wallet().spendable, 0);
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0);
}

TEST(PlayFlowTest, LineFiveIsBetUpWhileItShowsAndTheThirdHoldOnceAReelIsHeld)
{
    IdleHarness harness;
    PlayRecord& record = harness.record();
    ASSERT_EQ(record.selectedStake, harness.game().rules().playStake());
    record.spin.holdsEnabled = true;

    harness.tap(kBetUp);
    EXPECT_EQ(record.selectedStake, 100) << "Bet Up, not a hold";
    EXPECT_FALSE(record.spin.held[2]);
    // Together with the first tap these two go once round the stakes, back to 50.
    harness.tap(kBetUp);
    harness.tap(kBetUp);
    ASSERT_EQ(record.selectedStake, 50);

    harness.tap(3);
    ASSERT_TRUE(record.spin.held[0]);
    harness.tap(kBetUp);
    EXPECT_TRUE(record.spin.held[2]) << "Bet Up is gone once a reel is held";
    EXPECT_EQ(record.selectedStake, 50);
}

TEST(PlayFlowTest, ExitEndsTheProgram)
{
    IdleHarness harness;
    harness.shell().inputLine(0, 1);
    EXPECT_FALSE(harness.frame()) << "the half is over";
    EXPECT_TRUE(CEngine::get().isQuitting());
    // The engine is shared by the tests of the process, so a quit flag left set would carry over
    // into the next one.
    CEngine::get().setQuit(false);
}

TEST(PlayFlowTest, AButtonHeldDownActsOnce)
{
    IdleHarness harness;
    harness.press(kBetUp);
    // Half a second is many frames. If the held button acted on each of them, the stake would move
    // on past 100.
    harness.run(0.5);
    harness.release(kBetUp);
    EXPECT_EQ(harness.record().selectedStake, 100);
}

TEST(PlayFlowTest, SpendableFiftyPlaysAndFortyNineDoesNot)
{
    HarnessOptions options;
    options.coins = 49;
    PlayHarness harness(options);
    const long plays = meter("Total Game Plays");
    // With 49 the half may not begin at all. If it does, Start is tried, and in both cases the
    // meter and the wallet must stay as they were.
    if (harness.begin()) {
        harness.armNothing();
        harness.tap(kStart);
        harness.run(3.0);
    }
    EXPECT_EQ(meter("Total Game Plays"), plays);
    EXPECT_EQ(harness.wallet().spendable, 49);

    harness.insertCoins(1);
    // The added coin makes exactly 50. The half is begun again only if it is not already waiting
    // in Idle.
    if (harness.state() != PlayState::Idle) {
        ASSERT_TRUE(harness.begin());
    }
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 1.0));
    harness.armNothing();
    harness.tap(kStart);
    // The play takes the whole balance and wins nothing, so it ends in NoCredit and not in Idle.
    harness.runUntil([&] { return harness.state() == PlayState::NoCredit; }, 30.0);
    EXPECT_EQ(meter("Total Game Plays"), plays + 1);
    EXPECT_EQ(harness.wallet().spendable, 0);
}

TEST(PlayFlowTest, MoneyPaidOutAtTheCabinetEndsTheHalfTwoSecondsLaterAndNewMoneyPlaysAgain)
{
    IdleHarness harness;
    ASSERT_EQ(harness.cabinet().ask("refund"), "{\"ok\": true}");   // credit and bank paid out
    harness.syncLinkAfterShellMessage();
    ASSERT_TRUE(harness.runUntilState(PlayState::NoCredit, 0.2));
    // The condition never holds, so the loop stops when frame() reports the end of the half, and
    // the result is the time until then.
    const double left = secondsUntil(harness, [] { return false; }, 5.0);
    EXPECT_NEAR(left, 2.0, 0.1) << "the half ends once the money stayed away for 2 s";

    harness.insertCoins(100);
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 1.0));
    harness.armNothing();
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::Spinning, 1.0));
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 30.0));
    EXPECT_EQ(harness.wallet().spendable, 50);
}

TEST(PlayFlowTest, ALineOfThreeCashSymbolsStartsTheFeatureAndIsNeverPaidAsAWin)
{
    IdleHarness harness;
    const long reelWins = meter("Reel Winning Game");
    const long featureWins = meter("Feature Winning Game");
    const long allCash = meter("ReelWins", winRowName(kRowAllCash));
    const long errors = meter("TrailWin-[Error]");
    const long dodeVudu = meter("CashGrab", "Cash");
    harness.armReelWin(kRowAllCash);
    harness.tap(kStart);
    // The flag keeps a Win state that was passed on the way, which could no longer be seen once
    // the feature award is reached.
    bool sawWin = false;
    ASSERT_TRUE(harness.runUntil([&] {
        sawWin = sawWin || harness.state() == PlayState::Win;
        return harness.state() == PlayState::FeatureAward;
    }, 20.0));
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 60.0)) << "the feature award";
    EXPECT_FALSE(sawWin);
    EXPECT_EQ(meter("Reel Winning Game"), reelWins);
    EXPECT_EQ(meter("Feature Winning Game"), featureWins + 1);
    EXPECT_EQ(meter("ReelWins", winRowName(kRowAllCash)), allCash);
    // No trail offer stood behind it: the feature is Dode Vudu planned at 100, counted as an
    // error, and the wallet gets the tile the wheel stopped on.
    EXPECT_EQ(meter("TrailWin-[Error]"), errors + 1);
    // The tile is not fixed in advance, so the expected payout is read from the rise of the Dode
    // Vudu cash meter since the start of the test.
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + (meter("CashGrab", "Cash") - dodeVudu));
}
