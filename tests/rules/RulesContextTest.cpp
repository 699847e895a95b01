// The rules' shared context: line evaluation on the reels, the stake, and Bet Up's hooks.
#include "rules/CPlaySimulator.h"
#include "rules/IRulesPresentation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a RulesContext assembled by hand from a CPlaySimulator's reels, random source, journal,
// settings and shell, so that this recorder can stand in as the presentation. Each hook appends
// one word and a blank to m_calls, which lets a test compare both the calls made and their order
// as plain text. The line evaluation test needs no recorder and uses the simulator's own context.
// Offers and awards reach the recorder through COffers and CPayoutCycles, which share the one
// context.
class RecordingPresentation : public IRulesPresentation {
public:
    void showWinPlanPanel() override { m_calls += "panel "; }
    void refreshButtons() override { m_calls += "buttons "; }
    void clearBankWinFigure() override { m_calls += "bank "; }
    void announceHoldOffer(const char* message) override { m_calls += std::string(message) + " "; }

    std::string m_calls;
};

} // namespace

TEST(RulesContextTest, BetUpStepsTheSelectedStakeThenRedraws)
{
    CPlaySimulator machine{ SimulatorOptions{} };
    RecordingPresentation presentation;
    PlayRecord record;
    RulesContext context(record, machine.reels(), machine.random(), machine.journal(), machine.settings(),
                         machine.shell(), &presentation);
    // Starting from 200 makes the step wrap round to 50 instead of going up.
    record.selectedStake = 200;
    context.betUp();
    EXPECT_EQ(record.selectedStake, 50);
    EXPECT_EQ(presentation.m_calls, "panel buttons ");
    EXPECT_EQ(context.playStake(), 50) << "the play stake changes only when a play starts";
}

TEST(RulesContextTest, EvaluatesThePresentStopsAtThePlayStake)
{
    CPlaySimulator machine{ SimulatorOptions{} };
    // Stop 0 holds the Jackpot symbol on each reel, so these positions make a jackpot line.
    const int jackpots[3] = { 0, 0, 0 };
    machine.reels().setPositions(jackpots);
    struct Case { int stake; int value; };
    // The jackpot is 200 times the stake, as in 50 * 200 = 10000. A stake of 75 has no win plan,
    // so the evaluation returns false and the value is 0.
    for (const Case& c : { Case{ 50, 10000 }, Case{ 100, 20000 }, Case{ 200, 40000 }, Case{ 75, 0 } }) {
        SCOPED_TRACE(c.stake);
        machine.context().setPlayStake(c.stake);
        WinInfo line;
        EXPECT_EQ(machine.context().evaluateLine(nullptr, &line), c.value > 0);
        EXPECT_EQ(line.value, c.value);
        EXPECT_EQ(machine.context().jackpotValue(), c.value);
    }
}

TEST(RulesContextTest, HoldOffersAndAwardsReachThePresentation)
{
    SimulatorOptions options;
    CPlaySimulator machine(options);
    RecordingPresentation presentation;
    RulesContext context(machine.record(), machine.reels(), machine.random(), machine.journal(), machine.settings(),
                         machine.shell(), &presentation);
    CPayoutCycles cycles(context);
    cycles.setSaveOnReset(false);
    cycles.resetCycles();
    COffers offers(context, cycles);
    const int cherries[3] = { 5, 1, 5 };
    // An offer is not certain on any one call, so the loop tries up to 200 times and ends at the
    // first hold message. The reels are set again each time so that every attempt starts from the
    // same line.
    for (int i = 0; i < 200 && presentation.m_calls.find("HOLD THAT WIN!") == std::string::npos; ++i) {
        machine.reels().setPositions(cherries);
        offers.makeOffers();
    }
    EXPECT_NE(presentation.m_calls.find("HOLD THAT WIN! "), std::string::npos);
    // Emptied so that the exact comparison below sees the award's call alone.
    presentation.m_calls.clear();
    cycles.awardWin(100, kAwardReel, kRowCherries);
    EXPECT_EQ(presentation.m_calls, "bank ");
}
