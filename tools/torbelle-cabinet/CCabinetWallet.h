// The simulator's wallet: credit (money inserted) and bank (winnings), in pence, and its plays.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class CCabinetLedger;
struct LedgerLine;

/// The figures a UK cabinet reports: coins in credit can only be played; winnings in bank can
/// be played, collected or transferred into credit.
struct WalletFigures {
    std::int32_t credit = 0;
    std::int32_t bank = 0;
    std::int32_t spendable = 0;      // credit + bank
    std::int32_t collectable = 0;    // bank: only winnings are paid out
    std::int32_t transferable = 0;   // bank: transfer moves all of it into credit
    std::int32_t paying = 0;         // payouts are instant here, so always 0
};

/// How a stake or the end of a play went: accepted, or refused with the reason that goes to the
/// ledger and to the game.
struct WalletAnswer {
    bool accepted = false;
    std::int32_t playId = -1;         // the play a stake opened; -1 when refused
    const char* reason = nullptr;     // set when refused
};

/// Stakes are taken from credit first, then from bank; wins are paid into bank, each only for
/// the open play and only once. Every change and every refusal is recorded in the ledger when
/// one is given. Amounts that would leave 32 bits are refused.
class CCabinetWallet {
public:
    static constexpr std::int32_t kMaxBalance = 0x7fffffff;

    explicit CCabinetWallet(CCabinetLedger* ledger = nullptr) : m_ledger(ledger) {}

    /// Hears every event as the ledger records it, with or without a ledger file (the live view).
    void setListener(std::function<void(const LedgerLine&)> listener) { m_listener = std::move(listener); }

    bool insertCoin(std::int32_t pence);
    /// Takes the stake and opens a play; refused when spendable money does not cover it. Any
    /// play still open is left behind (abandoned): only the newest play may end.
    WalletAnswer takeStake(std::int32_t pence);
    /// Refuses a stake whatever the money, as a cabinet whose wallet moved since its last report
    /// does; nothing moves, and any open play is left behind as by any stake.
    WalletAnswer declineStake(std::int32_t pence, const char* reason);
    /// Ends the open play and pays its win (0 included) into bank. Refused, paying nothing, for
    /// no play id, an id never issued, a play that is not open (ended already, or left behind by
    /// a later stake), no win amount, a negative win or a balance beyond 32 bits.
    WalletAnswer endPlay(std::optional<std::int32_t> playId, std::optional<std::int32_t> win);
    /// Bank into credit; returns the amount moved.
    std::int32_t transfer();
    /// Pays out the collectable money, the bank; returns the amount. Credit stays to be played.
    std::int32_t collect();
    /// The operator's refund: pays out credit and bank alike, as the cabinet's refund key does;
    /// returns the amount.
    std::int32_t refund();
    /// Free credit for demonstrations, only when credit is 0; returns the amount granted.
    std::int32_t grantFreePlay(std::int32_t pence);

    WalletFigures figures() const;
    /// The money fields the game reads: "spendable=..&credit=..&bank=..&collectable=..&transferable=..&paying=..".
    std::string moneyFields() const;
    std::int32_t nextPlayId() const { return m_nextPlayId; }
    /// The play a win may still be paid for; -1 when none is open.
    std::int32_t openPlayId() const { return m_openPlayId; }

private:
    WalletAnswer refuse(const char* event, std::int64_t amount, std::int32_t playId, const char* reason);
    void record(const char* event, std::int64_t amount, std::int32_t playId = -1, const char* reason = nullptr);

    CCabinetLedger* m_ledger;
    std::function<void(const LedgerLine&)> m_listener;
    std::int64_t m_credit = 0;
    std::int64_t m_bank = 0;
    std::int32_t m_nextPlayId = 1;
    std::int32_t m_openPlayId = -1;
};
