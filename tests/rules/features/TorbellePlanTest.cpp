// The Torbelle bonus's target and script draw: whole pounds, every target finishing with its
// full amount, and never the same script twice in a row.
#include "rules/CPlaySimulator.h"
#include "rules/features/TorbelleBoard.h"
#include "rules/features/TorbellePlan.h"

#include <gtest/gtest.h>

#include <set>

// Follows a bonus from its planned prize to the script that plays it: torbelleTarget turns the
// plan into a target in whole pounds, and planTorbelle draws a script for that target plus a
// remainder for what the script does not pay. The later tests run the draw on a simulator's
// context and look the script up in torbelleScripts by its index.
TEST(TorbellePlanTest, TheTargetIsThePlanInWholePoundsBetweenOnePoundAndTheJackpot)
{
    struct Case { int plan; int jackpot; int target; };
    // Pence are dropped, so 1250 gives 1200, and anything under a pound is raised to 100. A plan
    // above the jackpot is not cut down to it: 10100 falls back to 100.
    const Case cases[] = {
        {  1250, 10000, 1200 },
        {    99, 10000,  100 },
        {     0, 10000,  100 },
        {   100, 10000,  100 },
        {  7000, 10000, 7000 },
        {  8550, 10000, 8500 },
        { 10000, 10000, 10000 },
        { 10100, 10000,  100 },   // above the jackpot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        EXPECT_EQ(torbelleTarget(c.plan, c.jackpot), c.target);
    }
}

TEST(TorbellePlanTest, EveryTargetUpToEachJackpotIsPaidInFull)
{
    CPlaySimulator machine(SimulatorOptions{});
    const std::vector<TorbelleScript>& scripts = torbelleScripts();
    for (int jackpot : { 10000, 20000, 40000 }) {
        for (int target = 100; target <= jackpot; target += 100) {
            SCOPED_TRACE(testing::Message() << target << " of " << jackpot);
            // The -1 stands for no previous script, so none is ruled out.
            const TorbellePlan plan = planTorbelle(target, jackpot, -1, machine.context());
            ASSERT_GE(plan.script, 0);
            ASSERT_LT(plan.script, static_cast<int>(scripts.size()));
            const int total = scripts[static_cast<std::size_t>(plan.script)].total;
            EXPECT_EQ(plan.target, target);
            EXPECT_EQ(total + plan.remainder, target);
            // A target 300 above kTorbelleHighestTotal gets a script of that highest total and a
            // remainder of 300.
            EXPECT_EQ(plan.remainder, target > kTorbelleHighestTotal ? target - kTorbelleHighestTotal : 0)
                << "a target the scripts reach is played by a script of that total";
        }
    }
}

TEST(TorbellePlanTest, NoScriptComesTwiceInARowAndEveryOneOfTheTotalComes)
{
    CPlaySimulator machine(SimulatorOptions{});
    const std::vector<TorbelleScript>& scripts = torbelleScripts();
    for (int target : { 100, 4900, 7000 }) {
        SCOPED_TRACE(target);
        std::set<int> drawn;
        int last = -1;
        for (int i = 0; i < 2000; ++i) {
            const TorbellePlan plan = planTorbelle(target, 10000, last, machine.context());
            // Can hold only while each tested total has at least two scripts.
            EXPECT_NE(plan.script, last);
            EXPECT_EQ(scripts[static_cast<std::size_t>(plan.script)].total, target);
            drawn.insert(plan.script);
            last = plan.script;
        }
        // Every drawn script has the right total, so an equal count means that none was left out.
        // For 4900 the count is at index 4900 / 100 - 1 = 48.
        EXPECT_EQ(static_cast<int>(drawn.size()), kTorbelleScriptsPerPound[static_cast<std::size_t>(target / 100 - 1)]);
    }
}
