// The inactivity guard in the in-credit half: it measures only the time the machine waits for a
// player, so a press renews it and a play under way always runs to its end.
#include "tests/app/PlayHarness.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

constexpr int kBetUp = 5;
constexpr int kStart = 7;

void waitSeconds(double seconds)
{
    CClock::advanceMs(static_cast<std::int64_t>(seconds * 1000.0));
}

} // namespace

TEST(PlayGuardTest, APlayStartedAsTheFiveMinutesRunOutIsPlayedAndPaid)
{
    IdleHarness harness;
    const long wins = meter("CashOut");
    waitSeconds(299.4);
    harness.armReelWin(kRowRed7s);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Decision, 20.0)) << playStateName(harness.state());
    // Standing at the decision past another five minutes: the machine collects by itself.
    waitSeconds(301.0);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 20.0)) << playStateName(harness.state());
    EXPECT_FALSE(CEngine::get().isQuitting());
    EXPECT_FALSE(harness.game().inactivity().hasEndedRun());
    EXPECT_EQ(meter("CashOut") - wins, 2500) << "the win was paid";
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0) << "and reported";
}

TEST(PlayGuardTest, EveryPressInIdleRenewsTheGuardAndFiveQuietMinutesStillEndTheRun)
{
    IdleHarness harness;
    waitSeconds(250.0);
    harness.tap(kBetUp);
    waitSeconds(250.0);
    harness.frame();
    EXPECT_FALSE(CEngine::get().isQuitting()) << "the press renewed the guard";

    waitSeconds(51.0);
    EXPECT_FALSE(harness.frame()) << "five minutes since the press";
    EXPECT_TRUE(CEngine::get().isQuitting());
    EXPECT_TRUE(harness.game().inactivity().hasEndedRun());
    CEngine::get().setQuit(false);
}
