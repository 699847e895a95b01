// The simulated machine over many plays: its journal agrees with the money, and every play it
// reports is one the win plan allows.
#include "rules/CPlaySimulator.h"
#include "rules/ReelStrips.h"

#include <gtest/gtest.h>

namespace {

// Plays whole machines for tens of thousands of plays and checks what comes out against
// independent reckonings. Reported plays are judged again from their reel stops, and their money
// is added up and compared with the journal, the shell and the machine's own totals. Longer runs
// compare the return with the configured percentage. The last tests rely on a seed fixing the
// whole sequence of draws: equal seeds must give equal runs, and a checksum over the visible
// outcome pins that sequence for several stakes.
struct RunFigures {
    std::int64_t staked = 0;
    std::int64_t paid = 0;
};

RunFigures runPlays(CPlaySimulator& machine, int plays)
{
    // The sums are 64-bit because they run over a whole series of plays, not one.
    RunFigures figures;
    for (int i = 0; i < plays; ++i) {
        const SimulatedPlay play = machine.playOne();
        figures.staked += play.stake;
        figures.paid += play.value;
    }
    return figures;
}

} // namespace

TEST(PlaySimulatorTest, EveryPlayIsOneTheWinPlanAllowsAndTheJournalAgrees)
{
    struct Case { int stake; float rtp; };
    // Three stakes with different percentages, since the rules checked here must hold whatever the
    // budget is.
    const Case cases[] = { { 50, 78.0f }, { 100, 90.0f }, { 200, 70.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stake);
        SimulatorOptions options;
        options.stake = c.stake;
        options.returnPercentage = c.rtp;
        options.seed = 77;
        CPlaySimulator machine(options);
        constexpr int kPlays = 40000;
        std::int64_t reel = 0;
        std::int64_t feature = 0;
        for (int i = 0; i < kPlays; ++i) {
            const SimulatedPlay play = machine.playOne();
            ASSERT_EQ(play.stake, c.stake);
            // Rebuilds the symbols on the line from the reported stops and evaluates them afresh,
            // so a play whose stops and win disagree is caught.
            ReelCodes codes{};
            for (int r = 0; r < kReelCount; ++r)
                codes[static_cast<std::size_t>(r)] = kReelStrips[static_cast<std::size_t>(r)][static_cast<std::size_t>(play.stops[static_cast<std::size_t>(r)])];
            WinInfo line;
            const bool wins = evaluateCodes(c.stake, codes, &line);
            // A line without a win has to be reported as -1, not as row 0, which is a real row of
            // the win plan.
            ASSERT_EQ(play.winIndex, wins ? line.winIndex : -1) << "play " << play.play;
            switch (play.kind) {
            case PaidAs::Reel:
                ASSERT_TRUE(wins);
                ASSERT_EQ(play.value, line.value) << "play " << play.play;
                ASSERT_NE(play.offer, nullptr) << "a free spin never wins, play " << play.play;
                reel += play.value;
                break;
            case PaidAs::Feature:
                // A feature is reached in two ways: by a trail of at least 8, or by the all-cash
                // row on the line. The second is also a winning line, so wins may be true here.
                ASSERT_TRUE(play.trail >= 8 || line.winIndex == kRowAllCash) << "play " << play.play;
                ASSERT_GT(play.value, 0);
                feature += play.value;
                break;
            case PaidAs::Nothing:
                // Together with the two cases above this shows that a winning line ends in a
                // payment, either as a reel win or as a feature.
                ASSERT_FALSE(wins) << "a winning line is always paid, play " << play.play;
                ASSERT_EQ(play.value, 0);
                if (play.trail == 4) {
                    ASSERT_STREQ(play.offer, "TrailFour") << "the trail stands on 4 only with the permission, play " << play.play;
                }
                break;
            }
        }
        CJournal& journal = machine.journal();
        EXPECT_EQ(machine.plays(), kPlays);
        EXPECT_EQ(journal.value("Total Game Plays"), kPlays);
        EXPECT_EQ(journal.value("CashIn"), static_cast<std::int64_t>(kPlays) * c.stake);
        // The two sums come from the reported plays, while the journal was written by the awards
        // along the way. They agree only if no award is missed, doubled or booked under the wrong
        // kind.
        EXPECT_EQ(journal.value("CashOut"), reel + feature);
        EXPECT_EQ(machine.paidReel(), reel);
        EXPECT_EQ(machine.paidFeature(), feature);
        EXPECT_EQ(journal.value("ReelWins"), reel);
        EXPECT_EQ(journal.value("CashGrab", "Cash") + journal.value("LootShoot", "Cash") + journal.value("Torbelle", "Cash"), feature);
        EXPECT_EQ(machine.shell().totalWon(), reel + feature);
        EXPECT_EQ(journal.value("Invalid GameWin"), 0);
        EXPECT_EQ(journal.value("TrailWin-[Error]"), 0) << "every feature pays the prize its trail offer planned";
        // Each play counts as stake / 50 plays of the cycle (the default base stake is 50).
        EXPECT_EQ(machine.cycleReturns().size(), static_cast<std::size_t>(kPlays / kCyclePlays * c.stake / 50));
    }
}

TEST(PlaySimulatorTest, PaysBackTheShellsPercentageAtEveryStake)
{
    // The banks carry over, so the return over whole cycles follows the budget closely; a play
    // away from the base stake counts in base-stake plays, so it gets the same percentage.
    struct Case { int stake; int baseStake; float rtp; };
    // The last two rows move the stake away from the base in both directions: 100000 plays count
    // as 200000 base-stake plays in one and as 50000 in the other.
    const Case cases[] = { { 50, 50, 78.0f }, { 50, 50, 92.0f }, { 100, 50, 78.0f }, { 50, 100, 85.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << " at base " << c.baseStake << ", " << c.rtp << " %");
        SimulatorOptions options;
        options.stake = c.stake;
        options.baseStake = c.baseStake;
        options.returnPercentage = c.rtp;
        options.seed = 12345;
        CPlaySimulator machine(options);
        const RunFigures figures = runPlays(machine, 100000);
        // Individual prizes are large beside a stake, so the return is compared with a margin of
        // 1.5 points over the whole run rather than exactly.
        EXPECT_NEAR(100.0 * static_cast<double>(figures.paid) / static_cast<double>(figures.staked), c.rtp, 1.5);
        // Starts far above any real percentage, so the first cycle's return replaces it.
        double lowest = 1e9;
        for (double cycleReturn : machine.cycleReturns())
            lowest = std::min(lowest, cycleReturn);
        // Single cycles may swing more than the whole run: at 78 % a cycle must still return more
        // than 63 %.
        EXPECT_GT(lowest, c.rtp - 15.0) << "no cycle starves the player";
    }
}

TEST(PlaySimulatorTest, ASeedReplaysTheSameMachine)
{
    SimulatorOptions options;
    options.seed = 99;
    CPlaySimulator first(options);
    CPlaySimulator again(options);
    // Changed after the first two machines are built, so those two share seed 99 and the third
    // gets 100.
    options.seed = 100;
    CPlaySimulator other(options);
    const RunFigures a = runPlays(first, 20000);
    const RunFigures b = runPlays(again, 20000);
    const RunFigures c = runPlays(other, 20000);
    EXPECT_EQ(a.paid, b.paid);
    // A count of offers made along the way is compared too, since equal payouts alone could hide a
    // different course of play.
    EXPECT_EQ(first.journal().value("ReelWin-Nudgable[Offer]"), again.journal().value("ReelWin-Nudgable[Offer]"));
    // Compares the generators and not the payouts, because two different seeds could pay the same
    // sum by chance.
    EXPECT_NE(first.random().getState(), other.random().getState());
    EXPECT_EQ(a.staked, c.staked);
}

namespace {

/// FNV-1a over what a play shows: any change in where the rules draw moves it.
std::uint64_t traceChecksum(CPlaySimulator& machine, int plays)
{
    // The standard 64-bit FNV offset basis; the multiplier in the loop below is the matching
    // prime.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Feeds in a number as eight bytes, lowest first, so the checksum does not depend on the byte
    // order of the host. The hash is unsigned, so the overflow of the multiplication wraps as FNV
    // needs.
    const auto fold = [&hash](std::int64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    };
    for (int i = 0; i < plays; ++i) {
        const SimulatedPlay play = machine.playOne();
        // The order of the fields is part of the checksum: adding, removing or swapping one
        // changes the pinned values although the rules draw as before.
        for (const std::int64_t value : { play.play, std::int64_t{ play.stake }, std::int64_t{ play.stops[0] },
                                          std::int64_t{ play.stops[1] }, std::int64_t{ play.stops[2] },
                                          std::int64_t{ play.winIndex }, std::int64_t{ play.value },
                                          static_cast<std::int64_t>(play.kind), std::int64_t{ play.trail } })
            fold(value);
        // A play without an offer has a null pointer here and adds nothing to the hash.
        for (const char* c = play.offer ? play.offer : ""; *c; ++c)
            fold(*c);
    }
    // The final state catches extra draws that left no mark on the plays shown.
    fold(machine.random().getState());
    return hash;
}

} // namespace

TEST(PlaySimulatorTest, TheGeneratorSequenceOfEveryStakeIsPinned)
{
    // A change in where or how often the rules draw changes these; one that is meant must pin
    // the new values (and say why in its commit).
    struct Case { int stake; int baseStake; std::uint64_t checksum; };
    const Case cases[] = {
        {  50,  50, 0xe83a162663fdc626ull },
        { 100,  50, 0x774e68314c8e71c3ull },
        { 200,  50, 0xe5a03434462f04afull },
        { 100, 100, 0x4df3f6888a0350b8ull },
        { 200, 200, 0x6a4897208cc3f2d6ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << " at base " << c.baseStake);
        SimulatorOptions options;
        options.stake = c.stake;
        options.baseStake = c.baseStake;
        options.seed = 20240601;
        CPlaySimulator machine(options);
        const std::uint64_t checksum = traceChecksum(machine, 10000);
        // On a mismatch the message prints the new value in hexadecimal, in the form the table
        // above uses.
        EXPECT_EQ(checksum, c.checksum) << "now 0x" << std::hex << checksum;
    }
}
