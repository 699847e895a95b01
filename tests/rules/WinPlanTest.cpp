// Line evaluation, pair lookup, the gamble ladder and the stake step.
#include "rules/ReelStrips.h"
#include "rules/WinPlan.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCherry = 1, kRed7 = 2, kBlue7 = 3, kSingle = 4, kDouble = 5, kTreble = 6, kJackpot = 7;
constexpr int k50p = 8, kOne = 9, kTwo = 10;

} // namespace

TEST(WinPlanTest, EvaluatesTheBestRowOfALine)
{
    struct Case { int stake; ReelCodes codes; int value; int winIndex; std::array<int, 3> partOfWin; };
    const Case cases[] = {
        {  50, { kRed7, kRed7, kBlue7 },        200,  1, { 1, 1, 1 } },   // mixed sevens, not Red7s
        {  50, { kRed7, kRed7, kRed7 },        2500,  6, { 1, 1, 1 } },
        {  50, { kBlue7, kBlue7, kBlue7 },     1000,  5, { 1, 1, 1 } },
        {  50, { k50p, kOne, kTwo },            350, 10, { 1, 1, 1 } },   // not the sum of the cash rows
        {  50, { k50p, kCherry, kSingle },       50,  7, { 1, 0, 0 } },
        {  50, { k50p, kOne, kCherry },         100,  8, { 0, 1, 0 } },   // two cash symbols: the larger
        { 200, { kCherry, kCherry, kTwo },      200,  9, { 0, 0, 1 } },   // cash pays alike at every stake
        { 100, { kJackpot, kJackpot, kJackpot }, 20000, 11, { 1, 1, 1 } },
        { 200, { kTreble, kTreble, kTreble },  2000,  4, { 1, 1, 1 } },
        {  50, { kSingle, kDouble, kTreble },     0,  0, { 0, 0, 0 } },   // mixed bars pay nothing
        {  50, { kCherry, kCherry, kRed7 },       0,  0, { 0, 0, 0 } },
        {  75, { kCherry, kCherry, kCherry },     0,  0, { 0, 0, 0 } },   // no plan for that stake
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << ": " << c.codes[0] << "," << c.codes[1] << "," << c.codes[2]);
        WinInfo info;
        EXPECT_EQ(evaluateCodes(c.stake, c.codes, &info), c.value > 0);
        EXPECT_EQ(info.value, c.value);
        EXPECT_EQ(info.winIndex, c.winIndex);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(info.symbol[static_cast<std::size_t>(r)] != 0, c.partOfWin[static_cast<std::size_t>(r)] == 1);
    }
}

TEST(WinPlanTest, ALosingLineStillReportsItsTrailNumbers)
{
    WinInfo info;
    EXPECT_FALSE(evaluateCodes(50, { makeCode(kSingle, 3), makeCode(kDouble, 1), makeCode(kTreble) }, &info));
    EXPECT_EQ(info.number, (std::array<std::int32_t, 3>{ 3, 1, 0 }));
    EXPECT_EQ(info.totalNumber, 4);
}

TEST(WinPlanTest, EverySymbolIdAboveTheTableLosesLikeNoSymbol)
{
    // Codes whose low byte is outside 1..10 take the slow path and must agree with "no symbol".
    for (int id : { 0, 11, 200, 255 }) {
        SCOPED_TRACE(id);
        WinInfo odd;
        WinInfo none;
        evaluateCodes(50, { id, k50p, k50p }, &odd);
        evaluateCodes(50, { 0, k50p, k50p }, &none);
        EXPECT_EQ(odd.value, none.value);
    }
}

TEST(WinPlanTest, FindsTheRowAHeldPairBelongsTo)
{
    struct Case { int a; int b; int value; int winIndex; };
    const Case cases[] = {
        { kCherry, kCherry,    100,  0 },
        { kRed7, kRed7,       2500,  6 },
        { kRed7, kBlue7,       200,  1 },
        { makeCode(kBlue7, 3), kRed7, 200, 1 },   // only the low bytes are compared
        { kJackpot, kJackpot, 10000, 11 },
        { kCherry, kBlue7,       0,  0 },
        { k50p, kOne,            0,  0 },          // the all-cash row needs three
        { kSingle, kDouble,      0,  0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        WinInfo info;
        info.totalNumber = 99;
        EXPECT_EQ(findPairWin(50, &info, c.a, c.b), c.value > 0);
        EXPECT_EQ(info.value, c.value);
        EXPECT_EQ(info.winIndex, c.winIndex);
        EXPECT_EQ(info.totalNumber, 0) << "every other field is cleared";
    }
}

TEST(WinPlanTest, ClimbsTheGambleLadder)
{
    struct Case { int stake; int amount; int next; };
    const Case cases[] = {
        {  50,   100,   200 },
        {  50,  2500, 10000 },
        {  50, 10000, 10000 },   // the top rung has no higher rung
        {  50,   350, 10000 },   // not on the ladder
        { 100,  1000,  2000 },
        { 200, 10000, 40000 },
        {  75,   100,     0 },   // no ladder, no jackpot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << ": " << c.amount);
        EXPECT_EQ(nextLadderValue(c.stake, c.amount), c.next);
    }
    const std::array<std::pair<int, int>, 6> indexes{{ { 0, 1 }, { 4, 5 }, { 6, 11 }, { 11, 11 }, { 7, 11 }, { -1, 11 } }};
    for (const auto& [from, to] : indexes)
        EXPECT_EQ(nextLadderIndex(from), to) << from;
}

TEST(WinPlanTest, BetUpCyclesTheStakes)
{
    EXPECT_EQ(nextStake(50), 100);
    EXPECT_EQ(nextStake(100), 200);
    EXPECT_EQ(nextStake(200), 50);
    EXPECT_EQ(nextStake(75), 50);
    EXPECT_EQ(jackpotValueFor(75), 0);
    EXPECT_EQ(stakeIndexOf(75), -1);
}

TEST(WinPlanTest, ReelStripsCarryTheirSymbols)
{
    // One Jackpot at stop 0, one Red7, two each of Blue7 and the bars, five Cherries per reel.
    const std::array<int, 11> expected{ 0, 5, 1, 2, 2, 2, 2, 1, 0, 0, 0 };
    for (int r = 0; r < kReelCount; ++r) {
        SCOPED_TRACE(r);
        std::array<int, 11> counts{};
        for (int code : kReelStrips[static_cast<std::size_t>(r)])
            ++counts[static_cast<std::size_t>(symbolOf(code))];
        for (int s = 1; s <= 7; ++s)
            EXPECT_EQ(counts[static_cast<std::size_t>(s)], expected[static_cast<std::size_t>(s)]) << "symbol " << s;
        EXPECT_EQ(symbolOf(kReelStrips[static_cast<std::size_t>(r)][0]), kJackpot);
    }
}

TEST(WinPlanTest, CashRowNamesCarryThePoundSignOfTheSingleByteCodePage)
{
    // The journal stores these names as they are, as the original cabinets' files hold them.
    EXPECT_STREQ(winRowName(kRow1Pound), "\xA3" "1");
    EXPECT_STREQ(winRowName(kRow2Pound), "\xA3" "2");
    EXPECT_STREQ(winRowName(kRowAllCash), "50p/\xA3" "1/\xA3" "2");
}
