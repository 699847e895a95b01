// Nudges and the trail through whole plays: the cabinet's hold buttons nudging toward the hint,
// the nudge wait that gives up by itself, and the trail bonus once per play.
#include "tests/app/PlayHarness.h"

#include "presentation/GlassDisplays.h"
#include "rules/ReelStrips.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

constexpr int kCollect = 1;
constexpr int kStart = 7;
constexpr std::array<int, kReelCount> kHoldLines{ 3, 4, 5 };

// Line stops whose trail numbers add up to exactly 4 on a losing line.
std::array<int, kReelCount> trailOfFourOnALosingLine()
{
    for (int a = 0; a < kStopsPerReel - 1; ++a)
        for (int b = 0; b < kStopsPerReel - 1; ++b)
            for (int c = 0; c < kStopsPerReel - 1; ++c) {
                const ReelCodes codes{ kReelStrips[0][a], kReelStrips[1][b], kReelStrips[2][c] };
                if (trailNumberOf(codes[0]) + trailNumberOf(codes[1]) + trailNumberOf(codes[2]) == 4 &&
                    !evaluateCodes(50, codes, nullptr))
                    return { a, b, c };
            }
    ADD_FAILURE() << "the strips have no such line";
    return {};
}

// The reels rest on a line whose trail numbers make 4, all three held so the spin keeps them.
void holdTrailOfFour(PlayHarness& harness)
{
    harness.armNothing();
    const std::array<int, kReelCount> stops = trailOfFourOnALosingLine();
    harness.game().reels().setPositions(stops.data());
    harness.record().spin.holdsEnabled = true;
    for (int line : kHoldLines)
        harness.tap(line);
    ASSERT_EQ(harness.record().spin.held, (std::array<bool, kReelCount>{ true, true, true }));
}

bool reachNudging(PlayHarness& harness, int winIndex)
{
    harness.armNothing();
    harness.record().offers.reelWinNudgable = RowOffer{ true, winIndex, 0 };
    harness.tap(kStart);
    return harness.runUntilState(PlayState::Nudging, 10.0);
}

} // namespace

TEST(PlayNudgeTrailTest, TheHoldButtonsNudgeTheHintedReelsToTheOfferedWin)
{
    IdleHarness harness;
    const long taken = meter("ReelWin-Nudgable[Taken]", "Cherries");
    ASSERT_TRUE(reachNudging(harness, kRowCherries));
    const int given = harness.record().spin.nudgeCount + (harness.record().spin.bonusNudge ? 1 : 0);
    EXPECT_GE(given, 1);
    for (int nudge = 0; nudge < 8 && harness.state() != PlayState::Win; ++nudge) {
        ASSERT_TRUE(harness.runUntil([&] { return harness.state() == PlayState::Nudging || harness.state() == PlayState::Win; }, 5.0))
            << playStateName(harness.state());
        if (harness.state() == PlayState::Win)
            break;
        const WinInfo& hint = harness.game().game().nudgeHint;
        ASSERT_GE(hint.value, 1) << "the hint shows where the win is";
        int reel = 0;
        while (hint.nudges[static_cast<std::size_t>(reel)] == 0)
            ++reel;
        harness.tap(kHoldLines[static_cast<std::size_t>(reel)]);
    }
    ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Decision, 5.0));
    EXPECT_EQ(harness.record().lineResult.winIndex, kRowCherries);
    harness.tap(kCollect);
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0));
    EXPECT_EQ(meter("ReelWin-Nudgable[Taken]", "Cherries"), taken + 1);
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50 + 100);
}

TEST(PlayNudgeTrailTest, NudgesLeftUntouchedForFifteenSecondsAreGivenUp)
{
    IdleHarness harness;
    ASSERT_TRUE(reachNudging(harness, kRowSingleBars));
    harness.run(NudgingState::kIdleSeconds - 0.1);
    EXPECT_EQ(harness.state(), PlayState::Nudging);
    ASSERT_TRUE(harness.runUntil([&] { return harness.state() != PlayState::Nudging; }, 0.3));
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 5.0)) << "the play ends; the half goes on";
    EXPECT_EQ(harness.wallet().spendable, 1000 - 50) << "the line had no win to take";
    EXPECT_STREQ(shownMessage(), "") << "the nudge call goes with the nudges";
}

TEST(PlayNudgeTrailTest, ATrailStoppingOnFourGivesTheTrailBonusOncePerPlay)
{
    IdleHarness harness;
    const long bonuses = meter("TrailBonus");
    holdTrailOfFour(harness);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::TrailBonus, 5.0));
    EXPECT_EQ(harness.record().trail.position, 4);
    // Left alone, the pick reveals itself after 15 s and a Selector or Skill Shot stops after 30 s more.
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 60.0));
    EXPECT_EQ(meter("TrailBonus"), bonuses + 1);
    const int bonused = harness.record().trail.position;
    EXPECT_LT(bonused, 8) << "without the trail-four permission the bonus stops short of 8";
    EXPECT_NE(bonused, 4);

    // A trail already given its bonus in this play (a held trail, flag still set) gets none again.
    const long losing = meter("Losing Game");
    holdTrailOfFour(harness);
    harness.record().trail.heldCount = 1;
    harness.record().trail.position = 0;
    harness.record().trail.bonusUsed = true;
    harness.tap(kStart);
    bool bonus = false;
    ASSERT_TRUE(harness.runUntil([&] {
        bonus = bonus || harness.state() == PlayState::TrailBonus;
        return harness.state() == PlayState::EndOfPlay;
    }, 5.0));
    EXPECT_FALSE(bonus);
    EXPECT_EQ(harness.record().trail.position, 4);
    EXPECT_EQ(meter("Losing Game"), losing + 1);
}
