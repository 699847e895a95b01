// The lab's shell: the cabinet simulator's wallet and session answering the game in the same
// process, with books that must balance: credit, bank, one open play, each win paid once for its
// own play.
#pragma once

#include "CCabinetSession.h"
#include "CCabinetWallet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ShellLink;

/// What the shell took and paid, and every breach of its books.
struct ShellBooks {
    std::int64_t inserted = 0;
    std::int64_t staked = 0;
    std::int64_t paid = 0;
    std::int64_t plays = 0;            // stakes taken
    std::int64_t ended = 0;            // plays ended with their win paid
    std::vector<std::string> faults;   // empty while the books hold
};

class LabShell {
public:
    /// The cabinet's answers for that return percentage and stakes-and-prizes text (the cabinet
    /// simulator's defaults otherwise).
    LabShell(int returnPercentage, const std::string& stakesAndPrizes);

    /// The in-process transport's shell: answers one request body into answers.
    void answer(std::string_view body, std::vector<std::string>& answers);
    /// Money into credit, reported to the game on the link's next delivery.
    bool insertCoins(ShellLink& link, std::int32_t pence);

    const ShellBooks& books() const { return m_books; }
    WalletFigures figures() const { return m_wallet.figures(); }
    /// The play a stake opened and that has not ended yet; -1 for none.
    std::int32_t openPlayId() const { return m_wallet.openPlayId(); }

private:
    void noteStake(std::int32_t spend, const std::vector<std::string>& answers, std::size_t first);
    void noteEnd(std::string_view fields, const std::vector<std::string>& answers, std::size_t first);
    void checkBalance();
    void fault(std::string text);

    CabinetConfig m_config;
    CCabinetWallet m_wallet;
    CCabinetSession m_session;
    ShellBooks m_books;
};
