// The trail's rules on the play record.
#include "rules/TrailRules.h"

#include <gtest/gtest.h>

// Exercises the trail rules as free functions that read and change a PlayRecord. Reel stops add
// their numbers to trail.position, with trail.counted guarding against adding a reel twice, and
// the start of a spin or a change of stake clears that state. The position, the win line and the
// offers then decide whether a bonus or feature starts and which one it is.
TEST(TrailRulesTest, CountsEachReelOnceAndAgainAfterANudge)
{
    PlayRecord record;
    // The second argument of makeCode is the trail number and the code without one adds 0, so this
    // line is worth 3 + 1 + 0 = 4.
    const ReelCodes line{ makeCode(4, 3), makeCode(1, 1), makeCode(6) };
    for (int r = 0; r < 3; ++r)
        countReelStop(record, r, line[static_cast<std::size_t>(r)]);
    EXPECT_EQ(record.trail.position, 4) << "3, 1 and 0 on a trail of 0 land on exactly 4";
    countReelStop(record, 0, line[0]);
    EXPECT_EQ(record.trail.position, 4) << "a counted reel is not counted again";
    // This has to come before the new stop is counted, because reel 1 is still marked as counted
    // and its 2 would be ignored. The 1 it gave earlier stays on the trail: 4 + 2 = 6.
    prepareNudge(record, 1);
    countReelStop(record, 1, makeCode(5, 2));
    EXPECT_EQ(record.trail.position, 6);

    WinInfo losing;
    // Position 4 with a losing line starts the bonus. The two refusals below change one condition
    // at a time, which is why bonusUsed is put back before nudgePhase is set.
    record.trail.position = 4;
    EXPECT_TRUE(startsTrailBonus(record, losing));
    record.trail.bonusUsed = true;
    EXPECT_FALSE(startsTrailBonus(record, losing)) << "once per play";
    record.trail.bonusUsed = false;
    record.spin.nudgePhase = true;
    EXPECT_FALSE(startsTrailBonus(record, losing));
}

TEST(TrailRulesTest, AHeldTrailSurvivesTheStartOfTheSpin)
{
    struct Case { int heldCount; int positionAfter; };
    // Any held count above 0 keeps the position of 6 and the counted flags as well, so reels
    // already counted do not add their numbers again. With 0 both are cleared.
    const Case cases[] = { { 0, 0 }, { 1, 6 }, { 3, 6 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldCount);
        PlayRecord record;
        record.trail.position = 6;
        record.trail.heldCount = c.heldCount;
        record.trail.counted = { true, true, true };
        resetTrailForSpin(record);
        EXPECT_EQ(record.trail.position, c.positionAfter);
        EXPECT_EQ(record.trail.counted[0], c.heldCount > 0);
    }
    // Unlike the start of a spin, a stake change clears the trail even while it is held.
    PlayRecord changed;
    changed.trail.position = 6;
    changed.trail.heldCount = 2;
    resetTrailForStakeChange(changed);
    EXPECT_EQ(changed.trail.position, 0);
    EXPECT_EQ(changed.trail.heldCount, 0);
    EXPECT_TRUE(changed.trail.displayFlag);
}

TEST(TrailRulesTest, AFeatureStartsAtEightOrOnACashLine)
{
    PlayRecord record;
    WinInfo line;
    record.trail.position = 7;
    EXPECT_FALSE(startsFeature(record, line));
    record.trail.position = 11;   // overspill still counts as full
    EXPECT_TRUE(startsFeature(record, line));
    // With the position back at 0, only the line can start the feature. The value stays at 350 for
    // both rows below, so it is the row index that decides.
    record.trail.position = 0;
    line.value = 350;
    line.winIndex = kRowAllCash;
    EXPECT_TRUE(startsFeature(record, line));
    line.winIndex = kRow2Pound;
    EXPECT_FALSE(startsFeature(record, line));
}

TEST(TrailRulesTest, TheFeatureComesFromTheFirstOfferSourceSet)
{
    struct Case { bool hold; bool nudge; bool dropIn; bool four; int kind; int prize; bool fromOffer; };
    const Case cases[] = {
        { true,  true,  true,  true,  0, 1000, true },
        { false, true,  true,  true,  1, 2000, true },
        { false, false, true,  true,  2, 3000, true },
        { false, false, false, true,  0,  400, true },   // the permission's tier -1 plays Dode Vudu
        { false, false, false, false, 0,  100, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hold << c.nudge << c.dropIn << c.four);
        OfferRecords offers;
        // Each source has its own prize, so the result shows which one was taken. The order is
        // hold, nudge, drop-in, four: with all four set the prize is 1000, and with none set the
        // choice is kind 0 at the fallback prize of 100.
        offers.trailWinHold = TrailOffer{ c.hold, 0, 1000 };
        offers.trailWinNudge = TrailOffer{ c.nudge, 1, 2000 };
        offers.trailWinDropIn = TrailOffer{ c.dropIn, 2, 3000 };
        offers.trailFour = TrailOffer{ c.four, -1, 400 };
        const FeatureChoice choice = chooseFeatureFromOffers(offers, kFallbackFeaturePrize);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.prize, c.prize);
        EXPECT_EQ(choice.fromOffer, c.fromOffer);
    }
}
