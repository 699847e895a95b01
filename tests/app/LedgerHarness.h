// A play harness whose cabinet keeps a ledger, and the check that the cabinet's books, the
// journal and the wallet agree after interrupted plays.
#pragma once

#include "tests/app/PlayHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace playtest {

inline constexpr int kLedgerCoins = 1000;   // inserted before the first play
inline const std::string kCabinetOk = "{\"ok\": true}";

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

inline Ledger readLedger(const std::string& path)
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
    static constexpr int kStartLine = 7;

    /// extraArguments go to the cabinet after the ledger's.
    explicit LedgerHarness(const std::vector<std::string>& extraArguments = {})
        : IdleHarness(options(extraArguments)), m_cashIn(meter("CashIn")), m_cashOut(meter("CashOut")),
                      m_plays(meter("Total Game Plays")) {}
    ~LedgerHarness() { std::remove(ledgerPath().c_str()); }

    Ledger ledger() { return readLedger(ledgerPath()); }
    long cashIn() const { return meter("CashIn") - m_cashIn; }
    long cashOut() const { return meter("CashOut") - m_cashOut; }
    long plays() const { return meter("Total Game Plays") - m_plays; }

    void drop(const std::string& when = "")
    {
        ASSERT_EQ(cabinet().ask(when.empty() ? "drop" : "drop " + when), kCabinetOk);
    }
    /// A winning play started as the link drops at the moment `when` names ("before-stake",
    /// "after-stake"); true once the game has seen the link go.
    bool startPlayAsTheLinkDrops(const std::string& when)
    {
        drop(when);
        armReelWin(kRowBlue7s);
        tap(kStartLine);
        return waitForLink(false);
    }
    void listen()
    {
        ASSERT_EQ(cabinet().ask("listen"), kCabinetOk);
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
        EXPECT_EQ(wallet().spendable, kLedgerCoins - books.stakes + books.wins);
        EXPECT_EQ(shell().values().spendable.load(), wallet().spendable) << "the glass shows the wallet";
        EXPECT_EQ(shell().getUnreportedWin(), 0);
        EXPECT_FALSE(game().keeper().isPlayInProgress());
    }

private:
    static std::string ledgerPath() { return "/tmp/torbelle-link-ledger-" + std::to_string(::getpid()) + ".jsonl"; }
    static HarnessOptions options(const std::vector<std::string>& extraArguments)
    {
        std::remove(ledgerPath().c_str());
        HarnessOptions options;
        options.coins = kLedgerCoins;
        options.cabinetArguments = { "--rtp", "78", "--ledger", ledgerPath() };
        options.cabinetArguments.insert(options.cabinetArguments.end(), extraArguments.begin(), extraArguments.end());
        return options;
    }

    long m_cashIn, m_cashOut, m_plays;
};

inline bool atDecision(PlayHarness& h)
{
    return h.state() == PlayState::Win && h.machine().win().winStep() == WinState::Step::Decision;
}

} // namespace playtest
