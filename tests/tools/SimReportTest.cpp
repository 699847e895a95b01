// The payout simulator's own logic: its money check against meters that wrap, and machine seeds.
#include "SimArguments.h"
#include "SimReport.h"
#include "tools/common/MachineSeed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

// Four CashIn values go through the same totals. Stakes, plays and pay-out stay fixed and match
// their own meters (1000 and 11000000), so the verdict turns on CashIn alone.
TEST(SimReportTest, MetersAreComparedAsTheyCount)
{
    // 11,000,000 plays at 200p stake 2,200,000,000p, past the 32-bit meters' range.
    constexpr std::int64_t kStaked = 2200000000LL;
    // The unsigned cast keeps the low 32 bits and the signed one reads them as a meter would:
    // 2200000000 - 4294967296 = -2094967296. Half the stake, 1100000000, still fits and comes back
    // unchanged.
    const auto wrapped = [](std::int64_t v) { return static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v))); };
    struct Case { const char* name; std::int64_t cashIn; bool agrees; std::size_t wrapped; };
    const Case cases[] = {
        { "one machine's wrapped meter", wrapped(kStaked),                  true,  1 },
        { "two machines' meters",        wrapped(kStaked / 2) * 2,           true,  0 },   // each still in range
        { "a penny short",               wrapped(kStaked) - 1,               false, 0 },
        { "the 64-bit total itself",     kStaked,                            true,  0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimTotals totals;
        totals.plays = 11000000;
        totals.staked = kStaked;
        totals.paidReel = 1000;
        totals.journal = { { "CashIn", c.cashIn }, { "CashOut", 1000 }, { "Total Game Plays", 11000000 } };
        EXPECT_EQ(totals.journalAgrees(), c.agrees);
        EXPECT_EQ(totals.wrappedMeters().size(), c.wrapped);
        const std::string report = formatTextReport(totals, "");
        // The report has to name the meter exactly when one wrap was counted. A real mismatch,
        // such as the penny short, must not be passed off as a wrap.
        EXPECT_EQ(report.find("meter CashIn wrapped") != std::string::npos, c.wrapped == 1) << report;
    }
}

TEST(SimReportTest, EveryMachineOfARunHasItsOwnGeneratorState)
{
    struct Case { std::uint32_t seed; std::uint32_t first; };
    // The expected states fit counting round the range 1 to 2147483646: 2147483647 - 2147483646 =
    // 1, and 4294967295 - 2 * 2147483646 = 3.
    const Case cases[] = {
        { 1, 1 }, { 9, 9 }, { 2147483646u, 2147483646u },   // ordinary seeds are used as they are
        { 0, 2147483646u }, { 2147483647u, 1 }, { 4294967295u, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(machineSeed(c.seed, 0), c.first);
        std::set<std::uint32_t> states;
        for (int machine = 0; machine < 64; ++machine) {
            const std::uint32_t state = machineSeed(c.seed, machine);
            ASSERT_GE(state, 1u);
            ASSERT_LE(state, 2147483646u);
            states.insert(state);
        }
        // A set drops duplicates, so 64 entries prove that no two machines share a state.
        EXPECT_EQ(states.size(), 64u);
    }
}
