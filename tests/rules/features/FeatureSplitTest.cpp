// The split of a feature prize into repeats: when it happens, and that the parts always add up.
#include "rules/CPlaySimulator.h"
#include "rules/features/FeatureSplit.h"
#include "rules/features/FeatureTables.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr std::uint32_t kSeeds = 400;

// The splits of one prize over many seeds of the machine's generator.
std::vector<FeatureParts> splitsOf(int prize)
{
    CPlaySimulator machine(SimulatorOptions{});
    std::vector<FeatureParts> splits;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        machine.random().setSeed(seed);
        splits.push_back(splitFeaturePrize(prize, machine.context()));
    }
    return splits;
}

} // namespace

TEST(FeatureSplitTest, SmallPrizesAndOddPenceArePlayedAsOnePart)
{
    // Below 500 nothing is drawn; up to 1300 two parts above 600 cannot be made; pence that are
    // not whole pounds cannot be shared out exactly.
    for (int prize : { 0, 100, 499, 500, 800, 1300, 1450, 6999 }) {
        SCOPED_TRACE(prize);
        for (const FeatureParts& split : splitsOf(prize)) {
            EXPECT_EQ(split.repeats, 0);
            EXPECT_EQ(split.parts, (std::array<int, 4>{ prize, 0, 0, 0 }));
        }
    }
}

TEST(FeatureSplitTest, EveryPartIsAboveSixHundredAndThePartsAddUpExactly)
{
    struct Case { int prize; int mostRepeats; };
    const Case cases[] = {
        {  1400, 1 },   // two parts of 700 at best
        {  2000, 1 },   // three parts above 600 would need 2100
        {  5000, 3 },
        {  7000, 3 },
        { 13800, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prize);
        std::set<int> repeatsSeen;
        for (const FeatureParts& split : splitsOf(c.prize)) {
            repeatsSeen.insert(split.repeats);
            int sum = 0;
            for (int i = 0; i < 4; ++i) {
                const int part = split.parts[static_cast<std::size_t>(i)];
                if (i <= split.repeats)
                    EXPECT_GT(part, split.repeats > 0 ? kPartAbove : 0) << "part " << i;
                else
                    EXPECT_EQ(part, 0) << "part " << i << " is not played";
                EXPECT_EQ(part % 100, 0);
                sum += part;
            }
            EXPECT_EQ(sum, c.prize);
        }
        EXPECT_EQ(*repeatsSeen.rbegin(), c.mostRepeats);
        EXPECT_TRUE(repeatsSeen.count(0)) << "a quarter of the draws ask for no repeat";
        EXPECT_TRUE(repeatsSeen.count(1));
    }
}
