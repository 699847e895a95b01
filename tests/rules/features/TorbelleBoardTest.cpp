// The Torbelle script table keeps every rule of the board and the published count per total.
#include "rules/features/TorbelleBoard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// Checks the script table in three ways: each script passes isValidTorbelleScript and differs from
// the others, the scripts per total match kTorbelleScriptsPerPound, and hand-written scripts show
// which ones the validity check accepts or refuses. The first test is only as strong as that
// check, which is why the last one feeds it broken scripts.
TEST(TorbelleBoardTest, EveryScriptObeysTheBoard)
{
    const std::vector<TorbelleScript>& scripts = torbelleScripts();
    ASSERT_EQ(scripts.size(), static_cast<std::size_t>(kTorbelleScriptCount));
    std::set<std::vector<int>> seen;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        const TorbelleScript& s = scripts[i];
        EXPECT_TRUE(isValidTorbelleScript(s));
        std::vector<int> key{s.total, s.spins};
        key.insert(key.end(), s.segments.begin(), s.segments.end());
        EXPECT_TRUE(seen.insert(key).second) << "each script is there once";
    }
}

TEST(TorbelleBoardTest, CountsPerTotalAreThePublishedOnes)
{
    std::map<int, int> perTotal;
    for (const TorbelleScript& s : torbelleScripts())
        ++perTotal[s.total];
    // Compared before the loop because perTotal[...] adds a zero entry for a missing total, which
    // would change the size.
    ASSERT_EQ(perTotal.size(), kTorbelleScriptsPerPound.size());
    for (int pounds = 1; pounds <= 70; ++pounds) {
        SCOPED_TRACE(pounds);
        EXPECT_EQ(perTotal[pounds * 100], kTorbelleScriptsPerPound[pounds - 1]);
    }
}

TEST(TorbelleBoardTest, ValidityCheckRefusesBrokenScripts)
{
    struct Case { TorbelleScript script; bool valid; const char* why; };
    // Several refused scripts are the first valid one with one thing changed: { 9, 6 } pays 1000,
    // so it fails with a total of 1100, without its end segment, or with a third spin after it.
    const Case cases[] = {
        { { 1000, 2, { 9, 6 } },              true,  "£10, then the end segment" },
        { { 1000, 3, { 7, 8, 18 } },          true,  "£1, £9, end" },
        { { 1000, 5, { 10, 15, 12, 22, 8 } }, true,  "£1, £8, £1, arrow, end on ring 1" },
        { { 7000, 5, { 14, 5, 0, 6, 2 } },    true,  "arrow, £20, arrow, £50, end" },
        { { 1100, 2, { 9, 6 } },              false, "cash short of the total" },
        { { 1000, 1, { 9 } },                 false, "one spin" },
        { { 1000, 3, { 9, 6, 1 } },           false, "a spin after the end" },
        { { 1000, 2, { 9, 1 } },              false, "last spin not an end" },
        { { 0, 3, { 2, 0, 7 } },              false, "an arrow on ring 2 would reach the centre" },
        { { 1000, 2, { 9, 30 } },             false, "no such segment" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(isValidTorbelleScript(c.script), c.valid);
    }
}
