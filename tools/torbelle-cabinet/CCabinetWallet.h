// The simulator's wallet: credit (money inserted) and bank (winnings), in pence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CCabinetLedger;

struct WalletFigures {
    std::int32_t credit = 0;
    std::int32_t bank = 0;
    std::int32_t spendable = 0;      // credit + bank
    std::int32_t collectable = 0;    // credit + bank: collect pays out the whole wallet
    std::int32_t transferable = 0;   // bank: transfer moves all of it into credit
    std::int32_t paying = 0;         // payouts are instant here, so always 0
};

/// Stakes are taken from credit first, then from bank; wins are paid into bank. Every change is
/// recorded in the ledger when one is given. Amounts that would leave 32 bits are refused.
class CCabinetWallet {
public:
    static constexpr std::int32_t kMaxBalance = 0x7fffffff;

    explicit CCabinetWallet(CCabinetLedger* ledger = nullptr) : m_ledger(ledger) {}

    bool insertCoin(std::int32_t pence);
    /// Takes the stake and opens a play; nothing when spendable money does not cover it.
    std::optional<std::int32_t> takeStake(std::int32_t pence);
    /// Pays a play's win into bank; false for a negative win or a balance beyond 32 bits.
    bool payWin(std::int32_t playId, std::int32_t pence);
    /// Bank into credit; returns the amount moved.
    std::int32_t transfer();
    /// Pays out everything; returns the amount.
    std::int32_t collect();
    /// Free credit for demonstrations, only when credit is 0; returns the amount granted.
    std::int32_t grantFreePlay(std::int32_t pence);

    WalletFigures figures() const;
    /// The money fields the game reads: "spendable=..&credit=..&bank=..&collectable=..&transferable=..&paying=..".
    std::string moneyFields() const;
    std::int32_t nextPlayId() const { return m_nextPlayId; }

private:
    void record(const char* event, std::int64_t amount, std::int32_t playId = -1);

    CCabinetLedger* m_ledger;
    std::int64_t m_credit = 0;
    std::int64_t m_bank = 0;
    std::int32_t m_nextPlayId = 1;
};
