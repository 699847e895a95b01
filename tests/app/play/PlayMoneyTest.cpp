// Money through many plays: a bot player against the cabinet, whose ledger, wallet and the
// game's journal must agree to the penny; and a stake the shell refuses.
#include "tests/app/PlayHarness.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <unistd.h>

using namespace playtest;

namespace {

constexpr int kCollect = 1;
constexpr int kExchange = 2;
constexpr int kBetUp = 5;
constexpr int kStart = 7;
// Counts only plays the journal has recorded, so the bot presses Start more often than this when
// stakes are refused.
constexpr int kBotPlays = 500;

// Summed from the cabinet's side, to be held against the journal's meters. Amounts are added as
// written, while plays and refused count events.
struct LedgerTotals {
    long stakes = 0;
    long wins = 0;
    long plays = 0;     // stakes taken
    long refused = 0;   // stakes refused
};

// Takes at most one event from each line. A line with event "stake" and amount 50 adds 1 to plays
// and 50 to stakes. A file that can't be opened gives all zeros, because the first getline fails.
LedgerTotals readLedger(const std::string& path)
{
    LedgerTotals totals;
    std::ifstream file(path);
    // Matches the ledger's exact spacing, with the amount straight after the event; lines of any
    // other shape are skipped. The closing quote after the group keeps "stakeRefused" from being
    // read as "stake".
    const std::regex event("\"event\": \"(stake|win|stakeRefused)\", \"amount\": ([0-9]+)");
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
        if (!std::regex_search(line, match, event))
            continue;
        if (match[1] == "stakeRefused") {
            // The refused amount is left out of stakes, since the journal counts nothing for it
            // either.
            ++totals.refused;
        } else if (match[1] == "stake") {
            ++totals.plays;
            totals.stakes += std::stol(match[2]);
        } else {
            totals.wins += std::stol(match[2]);
        }
    }
    return totals;
}

/// The "Game" statistic of the game settings, which every taken stake charges.
float gameStatistic(PlayHarness& harness)
{
    return harness.game().rules().settings().value("Game");
}

// A player who changes the stake, holds, nudges, gambles, exchanges and collects at random.
class Bot {
public:
    // Holds a reference only, so the harness must outlive the bot.
    explicit Bot(PlayHarness& harness) : m_harness(harness) {}

    /// One decision or one frame; false once the half has ended.
    bool act()
    {
        // Only frame() can report the end of the half. A tap answers true regardless, so an end it
        // brings about is noticed at a later frame.
        switch (m_harness.state()) {
        case PlayState::Idle:         return idle();
        case PlayState::Nudging:      return nudge();
        case PlayState::Win:          return win();
        case PlayState::RepeatChance: return chance(50) ? tap(kStart) : m_harness.frame();
        default:                      return m_harness.frame();
        }
    }
    long inserted() const { return m_inserted; }

private:
    // Draws 0 to 99, so chance(15) is true for the 15 values 0 to 14.
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_random) < percent; }
    // Gives 0 to n - 1; n must be at least 1, or the distribution's range is invalid.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool tap(int line)
    {
        m_harness.tap(line);
        return true;
    }

    bool idle()
    {
        // Keeps the bot in funds for the whole run. Each top-up is tallied, because the final
        // wallet sum has to account for it.
        if (m_harness.shell().values().spendable.load() < 1000) {
            m_harness.insertCoins(5000);
            m_inserted += 5000;
        }
        // The chances are tried in turn, each on what the earlier ones left: 15% raise the stake,
        // then, with holds enabled, 30% of the other 85%, about 25%, press a hold. The rest start
        // a play.
        if (chance(15))
            return tap(kBetUp);
        if (m_harness.record().spin.holdsEnabled && chance(30))
            return tap(3 + pick(2));
        // Now and then the play is given a win, so gambles and exchanges come often.
        if (chance(25))
            m_harness.armReelWin(pick(kWinRows));
        else if (chance(10))
            m_harness.record().offers.reelWinNudgable = RowOffer{ true, pick(kRow50p), 0 };
        return tap(kStart);
    }

    bool nudge()
    {
        // Presses any of the three reels without looking at the hint, so offered wins are missed
        // as well as made. The remaining 30% splits evenly between collecting and letting a frame
        // pass.
        if (chance(70))
            return tap(3 + pick(3));
        if (chance(50))
            return tap(kCollect);
        return m_harness.frame();
    }

    bool win()
    {
        // Outside the decision step the bot just lets time run. At the decision, one frame in
        // twenty passes without a press.
        if (m_harness.machine().win().winStep() != WinState::Step::Decision || chance(5))
            return m_harness.frame();
        const int rung = m_harness.machine().win().rung();
        // Exchange is pressed more often on these two rungs; elsewhere it comes only from the 5%
        // below.
        if ((rung == 3 || rung == 5) && chance(30))
            return tap(kExchange);
        // 0 to 49 gambles, 50 to 94 collects and 95 to 99 tries an exchange, whatever the rung.
        const int choice = pick(100);
        return tap(choice < 50 ? kStart : choice < 95 ? kCollect : kExchange);
    }

    PlayHarness& m_harness;
    // A fixed seed, separate from the engine's generator, gives the bot the same sequence of draws
    // each run.
    std::mt19937 m_random{ 20240601 };
    long m_inserted = 0;
};

} // namespace

TEST(PlayMoneyTest, ABotsFiveHundredPlaysKeepWalletLedgerAndJournalAgreedToThePenny)
{
    // The process id keeps test processes running at the same time from sharing a ledger.
    const std::string ledger = "/tmp/torbelle-play-ledger-" + std::to_string(::getpid()) + ".jsonl";
    HarnessOptions options;
    options.coins = 5000;
    // A cabinet that refuses every seventh stake, as one whose wallet moves under the game does.
    options.cabinetArguments = { "--rtp", "78", "--ledger", ledger, "--refuse-every", "7" };
    PlayHarness harness(options);
    // Meters are compared as differences from these readings, so counts already in the journal
    // don't matter.
    const long cashIn = meter("CashIn");
    const long cashOut = meter("CashOut");
    const long plays = meter("Total Game Plays");
    ASSERT_TRUE(harness.begin());

    Bot bot(harness);
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t gameStart = CClock::nowMicros();
    while (meter("Total Game Plays") - plays < kBotPlays)
        ASSERT_TRUE(bot.act()) << "the half ended in " << playStateName(harness.state());
    // The loop can stop with its last play still under way. Reaching Idle lets that play's win get
    // into both the ledger and the journal before they are compared.
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 120.0)) << playStateName(harness.state());
    // Microseconds to minutes: 90,000,000 / 60e6 is 1.5. The speeds are only printed; no check
    // depends on them.
    const double gameMinutes = static_cast<double>(CClock::nowMicros() - gameStart) / 60e6;
    const double wallMinutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() / 60.0;
    std::printf("bot: %ld plays, %.0f per game minute, %.0f per wall minute\n", meter("Total Game Plays") - plays,
                kBotPlays / gameMinutes, kBotPlays / wallMinutes);

    const LedgerTotals totals = readLedger(ledger);
    std::remove(ledger.c_str());
    const long staked = meter("CashIn") - cashIn;
    const long won = meter("CashOut") - cashOut;
    // Proves the run really met refusals, without which the agreement below would say nothing
    // about them.
    EXPECT_GT(totals.refused, 0);
    EXPECT_EQ(totals.plays, meter("Total Game Plays") - plays) << "every play the journal counts, the shell took";
    EXPECT_EQ(totals.stakes, staked) << "every stake the journal counts, the shell took";
    EXPECT_EQ(totals.wins, won) << "every win the journal counts, the shell paid";
    EXPECT_GT(won, 0);
    // With 5000 inserted, 2000 staked and 1500 won, the wallet must hold 5000 + 5000 - 2000 + 1500
    // = 9500.
    EXPECT_EQ(harness.wallet().spendable, 5000 + bot.inserted() - staked + won);
    EXPECT_EQ(harness.shell().values().spendable.load(), harness.wallet().spendable);
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0) << "no win left unreported";
}

TEST(PlayMoneyTest, AStakeTheShellRefusesIsNoPlayAndPaysNothing)
{
    HarnessOptions options;
    options.coins = 100;
    options.stake = 200;
    PlayHarness harness(options);
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 1.0));
    const long wins = meter("Winning Game");
    const std::array<int, kReelCount> stops = harness.game().rules().currentStops();
    const long plays = meter("Total Game Plays");
    const long levelPlays = meter("Game Plays");
    const long cashIn = meter("CashIn");
    const float statistic = gameStatistic(harness);
    harness.armReelWin(kRowRed7s);
    // The link's last report says more than the wallet holds, as a report overtaken by a payout
    // at the cabinet would: Start is shown, the stake goes out and the shell refuses it.
    const_cast<ShellValues&>(harness.shell().values()).spendable = 500;
    harness.tap(kStart);
    // Long enough for the refusal to arrive and for a wrongly started spin to show itself.
    harness.run(3.0);
    EXPECT_EQ(harness.state(), PlayState::Idle);
    EXPECT_EQ(harness.game().rules().currentStops(), stops) << "nothing spun";
    EXPECT_EQ(meter("Total Game Plays"), plays) << "a refused stake is no play";
    EXPECT_EQ(meter("Game Plays"), levelPlays);
    EXPECT_EQ(meter("CashIn"), cashIn);
    EXPECT_FLOAT_EQ(gameStatistic(harness), statistic);
    // A winning line was armed, so a spin that went ahead would show up here.
    EXPECT_EQ(meter("Winning Game"), wins);
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0);
    EXPECT_EQ(harness.wallet().spendable, 100);
}

TEST(PlayMoneyTest, ARepeatWhoseStakeTheShellRefusesIsNoPlayAndPaysNothing)
{
    HarnessOptions options;
    options.cabinetArguments = { "--rtp", "78", "--refuse-every", "2" };   // the repeat's stake is the second
    IdleHarness harness(options);
    harness.game().cycles().current().jackpotsLeft = 2;
    harness.armReelWin(kRowJackpot);
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntilState(PlayState::RepeatChance, 30.0));
    // Read once the first play has reached its repeat offer, so its own stake is already counted
    // and any change below belongs to the repeat.
    const long plays = meter("Total Game Plays");
    const long cashIn = meter("CashIn");
    const long cashOut = meter("CashOut");
    const float statistic = gameStatistic(harness);
    const long spendable = harness.wallet().spendable;

    // A yes: the repeat's stake goes out and the shell refuses it.
    CEngine::get().getRandom().setSeed(seedForDraws({ [](int d) { return d < 50; } }));
    // Follows the seeding directly, so that no frame in between can use up the chosen draw.
    harness.tap(kStart);
    ASSERT_TRUE(harness.runUntil([&] { return harness.state() != PlayState::RepeatChance; }, 5.0));
    harness.run(3.0);
    EXPECT_NE(harness.state(), PlayState::Win) << "no jackpot for a stake not taken";
    // The refused repeat is dropped, not left pending for the next play.
    EXPECT_EQ(harness.game().game().repeatPending, 0);
    EXPECT_EQ(meter("Total Game Plays"), plays);
    EXPECT_EQ(meter("CashIn"), cashIn);
    EXPECT_EQ(meter("CashOut"), cashOut);
    EXPECT_FLOAT_EQ(gameStatistic(harness), statistic);
    EXPECT_EQ(harness.wallet().spendable, spendable);
    EXPECT_EQ(harness.shell().getUnreportedWin(), 0);
}
