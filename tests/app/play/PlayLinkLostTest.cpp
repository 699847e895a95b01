// The shell's link lost in the middle of a play, over the real socket: the cabinet drops the
// connection and listens again later. While it is down no play is taken and the glass says so;
// once the game is connected again the play under way ends once, under its own id, and the
// cabinet's ledger, the journal and the wallet agree.
#include "tests/app/PlayHarness.h"

#include "presentation/GlassDisplays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <unistd.h>

using namespace playtest;

namespace {

constexpr int kCollect = 1;
constexpr int kStart = 7;
constexpr int kCoins = 1000;
const std::string kOk = "{\"ok\": true}";

/// The cabinet's ledger by play id: what each play staked and how often it ended.
struct LedgerPlay {
    long stake = 0;
    long win = 0;
    int ends = 0;
};

struct Ledger {
    std::map<long, LedgerPlay> plays;
    long stakes = 0;
    long wins = 0;
    int refusedEnds = 0;
};

Ledger readLedger(const std::string& path)
{
    Ledger ledger;
    std::ifstream file(path);
    const std::regex event("\"event\": \"(stake|win|winRefused)\", \"amount\": ([0-9]+), \"pId\": (-?[0-9]+)");
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
        if (!std::regex_search(line, match, event))
            continue;
        const long amount = std::stol(match[2]);
        LedgerPlay& play = ledger.plays[std::stol(match[3])];
        if (match[1] == "stake") {
            play.stake += amount;
            ledger.stakes += amount;
        } else if (match[1] == "win") {
            play.win += amount;
            ++play.ends;
            ledger.wins += amount;
        } else {
            ++ledger.refusedEnds;
        }
    }
    return ledger;
}

/// A harness in Idle against a cabinet that keeps a ledger, with the journal's money meters as
/// they stood before the test's plays.
class LedgerHarness : public IdleHarness {
public:
    LedgerHarness() : IdleHarness(options()), m_cashIn(meter("CashIn")), m_cashOut(meter("CashOut")),
                      m_plays(meter("Total Game Plays")) {}
    ~LedgerHarness() { std::remove(ledgerPath().c_str()); }

    Ledger ledger() { return readLedger(ledgerPath()); }
    long cashIn() const { return meter("CashIn") - m_cashIn; }
    long cashOut() const { return meter("CashOut") - m_cashOut; }
    long plays() const { return meter("Total Game Plays") - m_plays; }

    void drop(const std::string& when = "")
    {
        ASSERT_EQ(cabinet().ask(when.empty() ? "drop" : "drop " + when), kOk);
    }
    void listen()
    {
        ASSERT_EQ(cabinet().ask("listen"), kOk);
        ASSERT_TRUE(waitForLink(true)) << "the game did not connect again";
    }

    /// Every play the shell took ended once, under its own id; the journal counts what the
    /// ledger holds and the wallet is what the ledger left.
    void expectBooksBalance()
    {
        const Ledger books = ledger();
        for (const auto& [id, play] : books.plays) {
            SCOPED_TRACE("play " + std::to_string(id));
            EXPECT_EQ(play.ends, 1) << "ended once";
        }
        EXPECT_EQ(books.refusedEnds, 0) << "no end under another id";
        EXPECT_EQ(static_cast<long>(books.plays.size()), plays());
        EXPECT_EQ(books.stakes, cashIn());
        EXPECT_EQ(books.wins, cashOut());
        EXPECT_EQ(wallet().spendable, kCoins - books.stakes + books.wins);
        EXPECT_EQ(shell().values().spendable.load(), wallet().spendable) << "the glass shows the wallet";
        EXPECT_EQ(shell().getUnreportedWin(), 0);
        EXPECT_FALSE(game().keeper().isPlayInProgress());
    }

private:
    static std::string ledgerPath() { return "/tmp/torbelle-link-ledger-" + std::to_string(::getpid()) + ".jsonl"; }
    static HarnessOptions options()
    {
        std::remove(ledgerPath().c_str());
        HarnessOptions options;
        options.coins = kCoins;
        options.cabinetArguments = { "--rtp", "78", "--ledger", ledgerPath() };
        return options;
    }

    long m_cashIn, m_cashOut, m_plays;
};

bool atDecision(PlayHarness& h)
{
    return h.state() == PlayState::Win && h.machine().win().winStep() == WinState::Step::Decision;
}

} // namespace

TEST(PlayLinkLostTest, WhileTheLinkIsDownNoPlayIsTakenAndTheGlassSaysSo)
{
    LedgerHarness h;
    h.drop();
    ASSERT_TRUE(h.waitForLink(false));
    h.run(0.5);
    EXPECT_STREQ(shownMessage(), "SHELL LINK DOWN");
    h.armReelWin(kRowRed7s);
    h.tap(kStart);
    h.run(2.0);
    EXPECT_EQ(h.state(), PlayState::Idle);
    EXPECT_FALSE(h.game().keeper().isPlayInProgress()) << "no stake went out";

    h.listen();
    h.run(0.5);
    EXPECT_STREQ(shownMessage(), "");
    ASSERT_TRUE(h.playToDecision(kRowBlue7s)) << "plays again once the shell is back";
    h.tap(kCollect);
    ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
    h.expectBooksBalance();
    EXPECT_EQ(h.plays(), 1);
}

// Lost as the reels spin to a win, or with the win waiting at the gamble decision: the play
// goes on on the glass (the player collects, or gambles), its end waits for the shell.
TEST(PlayLinkLostTest, APlayCutOffMidwayEndsOnceUnderItsOwnIdWhenTheShellIsBack)
{
    struct Moment {
        const char* name;
        bool atDecision;   // dropped at the decision; otherwise as the reels spin
    };
    for (const Moment moment : { Moment{ "spin", false }, Moment{ "decision", true } }) {
        SCOPED_TRACE(moment.name);
        LedgerHarness h;
        h.armReelWin(kRowBlue7s);
        h.tap(kStart);
        ASSERT_TRUE(h.runUntil([&] { return h.state() == PlayState::Spinning || atDecision(h); }, 5.0));
        if (moment.atDecision) {
            ASSERT_TRUE(h.runUntil([&] { return atDecision(h); }, 20.0));
        }
        const std::int32_t playId = h.shell().values().playId.load();
        h.drop();
        ASSERT_TRUE(h.waitForLink(false));
        ASSERT_TRUE(h.runUntil([&] { return atDecision(h); }, 20.0)) << playStateName(h.state());
        if (moment.atDecision) {
            h.tap(kStart);   // a gamble turn, played while the shell is away
            ASSERT_TRUE(h.runUntil([&] { return atDecision(h) || h.state() == PlayState::EndOfPlay; }, 20.0));
        }
        if (atDecision(h))
            h.tap(kCollect);
        ASSERT_TRUE(h.runUntilState(PlayState::EndOfPlay, 20.0)) << playStateName(h.state());
        h.run(2.0);
        EXPECT_EQ(h.state(), PlayState::EndOfPlay) << "the end waits for the shell";
        EXPECT_EQ(h.ledger().plays[playId].ends, 0);
        EXPECT_STREQ(shownMessage(), "SHELL LINK DOWN");

        h.listen();
        ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
        h.run(0.5);
        EXPECT_EQ(h.ledger().plays[playId].ends, 1);
        EXPECT_EQ(h.ledger().plays[playId].win, h.cashOut());
        EXPECT_STREQ(shownMessage(), "");
        h.expectBooksBalance();
        EXPECT_EQ(h.plays(), 1);
    }
}

// The stake went out and the connection went before its reply: the shell had taken it (the play
// is played and counted once) or had not (no play, nothing counted, nothing moved).
TEST(PlayLinkLostTest, AStakeWhoseReplyWasLostIsCountedOnceIfTheShellTookItAndNotAtAllOtherwise)
{
    struct Case {
        const char* drop;
        bool taken;
    };
    for (const Case c : { Case{ "after-stake", true }, Case{ "before-stake", false } }) {
        SCOPED_TRACE(c.drop);
        LedgerHarness h;
        h.drop(c.drop);
        h.armReelWin(kRowBlue7s);
        h.tap(kStart);
        ASSERT_TRUE(h.waitForLink(false));
        h.run(1.0);
        EXPECT_EQ(h.state(), PlayState::Starting) << "the reels wait for the stake's answer";
        EXPECT_EQ(h.plays(), 0);
        EXPECT_EQ(h.cashIn(), 0);

        h.listen();
        ASSERT_TRUE(h.runUntil([&] { return atDecision(h) || h.state() == PlayState::Idle; }, 20.0))
            << playStateName(h.state());
        EXPECT_EQ(atDecision(h), c.taken);
        if (atDecision(h))
            h.tap(kCollect);
        ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
        h.run(0.5);
        h.expectBooksBalance();
        EXPECT_EQ(h.plays(), c.taken ? 1 : 0);
        EXPECT_EQ(h.cashIn(), c.taken ? 50 : 0);
        EXPECT_EQ(h.cashOut() > 0, c.taken);
    }
}
