// Rovi Diraz: the offers and their coins, and whole plays into the grid against the cabinet:
// 1700 offered and taken, offers below 400, the third offer taken at once, the decision that
// makes itself after 15 s, the coins' arrivals, and the largest plan of each stake paid in full.
#include "tests/app/features/FeatureTestSupport.h"

#include "app/features/LootShootOffer.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "presentation/SceneLookup.h"
#include "rules/CPlaySimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace featuretest;
using playtest::PlayHarness;
using Step = LootShootState::Step;

namespace {

const LootShootState& grid(PlayHarness& harness)
{
    return harness.machine().lootShoot();
}

bool runUntilStep(PlayHarness& harness, Step step, double seconds)
{
    // The step counts only while the play is in LootShoot, so a step read in another state does
    // not end the wait.
    return runUntil(harness, [&] { return harness.state() == PlayState::LootShoot && grid(harness).currentStep() == step; }, seconds);
}

int litCoinsOnScreen()
{
    int lit = 0;
    // An opacity of exactly 0 marks a lit coin, a dimmed one has another value. Each comparison
    // adds 1 or 0 to the count.
    for (int i = 0; i < kRoviDirazCoins; ++i)
        lit += findImage("£2Coin#Flat", i)->m_opacity == 0.0f;
    return lit;
}

/// The offer on the grid is the plan.
bool isPlanOffer(PlayHarness& harness)
{
    // The offer on show is already taken off offersLeft. The first of three shows with 2 left and
    // so matches position 3, the last shows with 0 left and matches position 1. Position 0 can
    // never match.
    return grid(harness).offersLeft() + 1 == grid(harness).planPosition();
}

/// Start at a moment when TAKE IT (take) or LEAVE IT shows; the step the press leads to.
Step decide(PlayHarness& harness, bool take)
{
    // The two signs take turns every 1.5 s, so 3 s is enough for the wanted one to come round.
    // Start acts on the sign that shows, which is why the press has to wait for it.
    EXPECT_TRUE(runUntil(harness, [&] { return grid(harness).isLeaveShowing() != take; }, 3.0));
    tapStart(harness);
    return grid(harness).currentStep();
}

/// A whole Rovi Diraz for the plan that takes the plan's offer and leaves the others. False (and
/// the third offer taken) when the plan's position was 0, so that no offer was the plan.
bool playTakingThePlan(PlayHarness& harness, int plan, const std::function<void()>& atPlanOffer = [] {})
{
    EXPECT_TRUE(playIntoFeature(harness, FeatureKind::RoviDiraz, plan));
    for (int offer = 0; offer < kRoviDirazOffers; ++offer) {
        EXPECT_TRUE(runUntilStep(harness, Step::Decision, 5.0)) << "offer " << offer;
        if (isPlanOffer(harness)) {
            atPlanOffer();
            // With no offers left the grid takes the offer by itself, so a press is made only
            // while there is still a choice.
            if (grid(harness).offersLeft() > 0) {
                EXPECT_EQ(decide(harness, true), Step::Taking);
            }
            break;
        }
        // An offer that is not the plan is left, which leads back to Step::Offer for the next one.
        // If it is the last, the loop ends here without a press and that offer is taken.
        if (grid(harness).offersLeft() > 0) {
            EXPECT_EQ(decide(harness, false), Step::Offer);
        }
    }
    const bool planned = grid(harness).planPosition() != 0;
    EXPECT_TRUE(runUntil(harness, [&] { return harness.state() == PlayState::FeatureAward; }, 20.0));
    return planned;
}

} // namespace

TEST(LootShootTest, OffersLightWholeTwoPoundCoinsAndShareOutWhatTheGridCannotHold)
{
    struct Case { int offer; int lit; int total; };
    // Each row follows from whole coins of 200. 1700 / 200 gives 8 coins, or 1600. 7200 is 36
    // coins' worth on 35 places, so one place carries 400. 13800 is 69 coins' worth, so 34 places
    // carry 400 and one carries 200. 14000 puts 400 on all 35.
    const Case cases[] = {
        {     0,  1,   200 },
        {   100,  1,   200 },
        {   399,  1,   200 },   // below 400 still one coin
        {   400,  2,   400 },
        {  1700,  8,  1600 },   // coins are whole £2
        {  2000, 10,  2000 },
        {  7000, 35,  7000 },   // the grid full
        {  7100, 35,  7000 },
        {  7200, 35,  7200 },   // one coin carries £4
        { 13800, 35, 13800 },   // an exchange from rung 5 at stake 200
        { 14000, 35, 14000 },
    };
    CPlaySimulator machine(SimulatorOptions{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        const LootShootCoins coins = lightLootShootCoins(c.offer, machine.context());
        EXPECT_EQ(coins.lit, c.lit);
        EXPECT_EQ(coins.total, c.total);
        // least starts at the total and most at 0, so the first lit coin replaces both. Unlit
        // coins are skipped below, otherwise least would drop to 0 on a grid that is not full.
        int sum = 0, lit = 0, least = c.total, most = 0;
        for (int value : coins.values) {
            EXPECT_EQ(value % kRoviDirazCoinValue, 0);
            sum += value;
            if (value == 0)
                continue;
            ++lit;
            least = std::min(least, value);
            most = std::max(most, value);
        }
        EXPECT_EQ(sum, c.total);
        EXPECT_EQ(lit, c.lit);
        EXPECT_LE(most - least, kRoviDirazCoinValue) << "the coins share the offer evenly";
    }
}

TEST(LootShootTest, OffersAreThePlanAtItsPositionAndOtherwiseFromAQuarterOfItBelowIt)
{
    CPlaySimulator machine(SimulatorOptions{});
    // Position 0 never equals offersLeft, which runs down to 1, so all its draws must fall below
    // the plan. For a plan of 2000 that range is 500 to 1999. The draws are random, hence 300 for
    // each pair.
    for (int position = 0; position < kRoviDirazOffers; ++position)
        for (int offersLeft = kRoviDirazOffers; offersLeft >= 1; --offersLeft)
            for (int draw = 0; draw < 300; ++draw) {
                SCOPED_TRACE(testing::Message() << position << " " << offersLeft);
                const int offer = drawLootShootOffer(2000, offersLeft, position, machine.context());
                if (offersLeft == position) {
                    ASSERT_EQ(offer, 2000);
                } else {
                    ASSERT_GE(offer, 500);
                    ASSERT_LT(offer, 2000);
                }
            }
}

TEST(LootShootTest, AnOfferOf1700LightsEightCoinsAndPays1600)
{
    PlayHarness harness;
    FeatureNodes nodes;
    ASSERT_TRUE(harness.begin());
    long cash = meter("LootShoot", "Cash");
    long games = meter("LootShoot", "Games");
    long spendable = harness.wallet().spendable;
    int plays = 0;
    int litOnScreen = -1;
    bool alternates = false;
    bool decided = false;   // the plan came before the third offer, so the player decided on it
    // Where the plan turns up is drawn anew in each play. Plays are repeated until it comes as the
    // first or second offer, where the player still has a decision to make.
    while (plays < 16) {
        ++plays;
        const bool planned = playTakingThePlan(harness, 1700, [&] {
            EXPECT_EQ(grid(harness).offer().total, 1600);
            EXPECT_EQ(grid(harness).offer().lit, 8);
            litOnScreen = litCoinsOnScreen();
            decided = grid(harness).offersLeft() > 0;
            // The third offer is taken on the next frame without a decision, so there is no
            // alternation of the signs to watch.
            if (!decided)
                return;
            const bool leaveFirst = findImage("LootShoot#LeaveIt")->m_visible && !findImage("LootShoot#TakeIt")->m_visible;
            // The condition never holds, so this simply lets 1.6 s pass: just beyond one turn of
            // 1.5 s and well before the signs change back at 3 s.
            runUntil(harness, [] { return false; }, 1.6);
            alternates = leaveFirst && !findImage("LootShoot#LeaveIt")->m_visible && findImage("LootShoot#TakeIt")->m_visible;
        });
        if (planned && decided)
            break;
        // The play that did not qualify is finished and paid first. The wallet and both meters are
        // then read again, so that the sums below cover the last play alone.
        ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 30.0));
        spendable = harness.wallet().spendable;
        cash = meter("LootShoot", "Cash");
        games = meter("LootShoot", "Games");
    }
    // If all 16 plays fail to qualify, the loop ends in Idle and this check stops the test before
    // the figures are compared.
    ASSERT_EQ(harness.state(), PlayState::FeatureAward) << "no plan offered in " << plays << " parts";
    EXPECT_EQ(litOnScreen, 8) << "lit coins are solid, the others dimmed";
    EXPECT_TRUE(alternates) << "LEAVE IT, then TAKE IT";
    EXPECT_EQ(grid(harness).totalTaken(), 1600);
    EXPECT_EQ(harness.game().game().feature.partWin, 1600);
    EXPECT_EQ(harness.game().game().feature.total, 1600);
    EXPECT_EQ(harness.game().flags().bankWinFigure, 1600);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 15.0));
    EXPECT_EQ(harness.wallet().spendable, spendable - 50 + 1600);
    EXPECT_EQ(meter("LootShoot", "Cash"), cash + 1600);
    EXPECT_EQ(meter("LootShoot", "Games"), games + 1);
    EXPECT_EQ(harness.game().flags().bankWinFigure, 0);
}

TEST(LootShootTest, TakenCoinsArriveOneTenthOfASecondApartAddingTwoPoundsEach)
{
    PlayHarness harness;
    FeatureNodes nodes;
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::RoviDiraz, 2000));
    ASSERT_TRUE(runUntilStep(harness, Step::Decision, 5.0));
    EXPECT_EQ(decide(harness, true), Step::Taking);
    // Whatever the first offer is, it is at most 2000, so no coin has to carry more than 200. The
    // number of lit coins is therefore also the number of arrivals to expect.
    const int coins = grid(harness).offer().lit;
    ASSERT_TRUE(runUntilStep(harness, Step::Arrivals, 2.1));
    struct Arrival { int frame; int added; };
    std::vector<Arrival> arrivals;
    int frame = 0;
    int figure = harness.game().flags().bankWinFigure;
    // The predicate runs once before each frame, so frame is the number of frames since the
    // Arrivals step was first seen. Each change of the bank figure is recorded with its frame and
    // its size.
    ASSERT_TRUE(runUntil(harness, [&] {
        const int now = harness.game().flags().bankWinFigure;
        if (now != figure)
            arrivals.push_back({ frame, now - figure });
        figure = now;
        ++frame;
        return harness.state() == PlayState::FeatureAward;
    }, 10.0));
    ASSERT_EQ(static_cast<int>(arrivals.size()), coins);
    EXPECT_NEAR(arrivals.front().frame * PlayHarness::kFrameMs, 1000, PlayHarness::kFrameMs) << "the first flight takes 1 s";
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrivals[i].added, kRoviDirazCoinValue);
        if (i > 0) {
            EXPECT_NEAR((arrivals[i].frame - arrivals[i - 1].frame) * PlayHarness::kFrameMs, 100, PlayHarness::kFrameMs / 2 + 1);
        }
    }
    // The whole span is checked as well as the single gaps, so that small rounding errors cannot
    // add up unnoticed. Ten coins, for example, must span 900 ms to within one frame.
    EXPECT_NEAR((arrivals.back().frame - arrivals.front().frame) * PlayHarness::kFrameMs, 100 * (coins - 1), PlayHarness::kFrameMs);
    // A coin that carried money must have left the grid. Coins with the value 0 were not part of
    // the offer and may still show.
    for (int i = 0; i < kRoviDirazCoins; ++i)
        EXPECT_FALSE(findImage("£2Coin#Flat", i)->m_visible && grid(harness).offer().values[static_cast<std::size_t>(i)] != 0) << i;
}

TEST(LootShootTest, OffersBelow400LightOneCoinAndLeavingTwoTakesTheThirdAtOnce)
{
    PlayHarness harness;
    FeatureNodes nodes;
    ASSERT_TRUE(harness.begin());
    // With a plan of 300 each offer is at most 300, and anything below 400 lights one coin of 200.
    // The result is the same wherever the plan falls, so a single play is enough.
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::RoviDiraz, 300));
    // The wallet is read once the feature is running, when the stake has already been taken. The
    // final check therefore adds 200 without subtracting a stake.
    const long spendable = harness.wallet().spendable;
    for (int offer = 0; offer < 2; ++offer) {
        ASSERT_TRUE(runUntilStep(harness, Step::Decision, 5.0));
        EXPECT_EQ(grid(harness).offer().lit, 1);
        EXPECT_EQ(litCoinsOnScreen(), 1);
        EXPECT_EQ(decide(harness, false), Step::Offer);
    }
    ASSERT_TRUE(runUntilStep(harness, Step::Decision, 2.5));
    EXPECT_EQ(grid(harness).offersLeft(), 0);
    EXPECT_EQ(grid(harness).offer().lit, 1);
    EXPECT_TRUE(findImage("LootShoot#TakeIt")->m_visible);
    EXPECT_FALSE(findImage("LootShoot#LeaveIt")->m_visible);
    harness.frame();
    EXPECT_EQ(grid(harness).currentStep(), Step::Taking) << "the third offer is taken without Start";
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 15.0));
    EXPECT_EQ(harness.wallet().spendable, spendable + 200);
}

TEST(LootShootTest, WithoutInputEachOfferIsDecidedAfterFifteenSecondsByWhatShows)
{
    PlayHarness harness;
    FeatureNodes nodes;
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::RoviDiraz, 1000));
    ASSERT_TRUE(runUntilStep(harness, Step::Decision, 5.0));
    // At 14.9 s the tenth turn of 1.5 s is still running and TAKE IT shows. A decision made
    // slightly early would therefore take the offer instead of leaving it.
    runUntil(harness, [] { return false; }, 14.9);
    EXPECT_EQ(grid(harness).currentStep(), Step::Decision);
    // At 15 s LEAVE IT shows again (the two take turns every 1.5 s): the offer is left.
    ASSERT_TRUE(runUntil(harness, [&] { return grid(harness).currentStep() != Step::Decision; }, 0.2));
    EXPECT_EQ(grid(harness).currentStep(), Step::Offer);
    // The count still stands at 2 because it drops only with the next offer, which is then taken
    // with 1 left.
    EXPECT_EQ(grid(harness).offersLeft(), 2);

    // A click while TAKE IT shows takes the next offer.
    ASSERT_TRUE(runUntilStep(harness, Step::Decision, 2.5));
    ASSERT_TRUE(runUntil(harness, [&] { return !grid(harness).isLeaveShowing(); }, 2.0));
    CInputs::get().m_left.held = true;
    harness.frame();
    CInputs::get().m_left.held = false;
    EXPECT_EQ(grid(harness).currentStep(), Step::Taking);
    EXPECT_EQ(grid(harness).offersLeft(), 1);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 15.0));
}

TEST(LootShootTest, TheLargestPlanOfEachStakeFinishesAndPaysWhatWasPlanned)
{
    struct Case { int stake; int plan; };
    // The largest trail prizes of the Rovi Diraz tier (its maximum at the stake), which also
    // bound an exchange; 13,800 is an exchange from rung 5 at stake 200. Like every offer they
    // are paid in whole £2 coins (3500 as 3400).
    const Case cases[] = { { 50, 3500 }, { 100, 7000 }, { 200, 13800 }, { 200, 14000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        playtest::HarnessOptions options;
        options.stake = c.stake;
        PlayHarness harness(options);
        FeatureNodes nodes;
        ASSERT_TRUE(harness.begin());
        const long cash = meter("LootShoot", "Cash");
        long before = harness.wallet().spendable;
        bool planned = false;
        for (int play = 0; play < 8 && !planned; ++play) {
            planned = playTakingThePlan(harness, c.plan, [&] {
                EXPECT_EQ(grid(harness).offer().lit, std::min(kRoviDirazCoins, c.plan / kRoviDirazCoinValue));
                // The integer division drops what does not fill a coin: 3500 / 200 is 17, and 17
                // coins make 3400.
                EXPECT_EQ(grid(harness).offer().total, c.plan / kRoviDirazCoinValue * kRoviDirazCoinValue);
            });
            const int taken = grid(harness).totalTaken();
            ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 15.0));
            // This holds for each play, also for one in which the plan never came up: the wallet
            // loses the stake and gains whatever was taken. The balance is then carried over to
            // the next play.
            EXPECT_EQ(harness.wallet().spendable, before - c.stake + taken);
            before = harness.wallet().spendable;
            if (planned) {
                EXPECT_EQ(taken, c.plan / kRoviDirazCoinValue * kRoviDirazCoinValue) << "in whole coins";
            }
        }
        ASSERT_TRUE(planned);
        // Plays before the planned one add their own takings to the meter, so it can have risen by
        // more than the plan.
        EXPECT_GE(meter("LootShoot", "Cash"), cash + c.plan / kRoviDirazCoinValue * kRoviDirazCoinValue);
    }
}
