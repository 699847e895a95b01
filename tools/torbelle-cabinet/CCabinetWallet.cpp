// The wallet's rules and its ledger entries.
#include "CCabinetWallet.h"

#include "CCabinetLedger.h"

// Keeps credit and bank together with the one play that may still be paid, and reports events to
// the ledger and the listener. Requests are checked before any money moves; a refused stake or win
// goes through refuse(), while an accepted change alters the balances and then calls record(),
// which reads them, so the change has to come first. credit + bank never passes kMaxBalance, which
// lets the 64-bit balances be handed out as 32-bit figures.
bool CCabinetWallet::insertCoin(std::int32_t pence)
{
    if (pence <= 0 || m_credit + m_bank + pence > kMaxBalance)
        return false;
    m_credit += pence;
    record("coin", pence);
    return true;
}

WalletAnswer CCabinetWallet::takeStake(std::int32_t pence)
{
    m_openPlayId = -1;   // a new play begins: the last one, ended or not, can no longer be paid
    if (pence <= 0)
        return refuse("stakeRefused", pence, -1, "the stake must be above 0");
    if (m_credit + m_bank < pence)
        return refuse("stakeRefused", pence, -1, "spendable money does not cover the stake");
    // Credit goes first: with credit 30, bank 100 and a stake of 50, credit falls to 0 and bank to
    // 80.
    const std::int64_t fromCredit = pence < m_credit ? pence : m_credit;
    m_credit -= fromCredit;
    m_bank -= pence - fromCredit;
    const std::int32_t playId = m_nextPlayId;
    // Wraps to 1 at the top instead of overflowing, so ids stay positive and -1 stays free to mean
    // no play.
    m_nextPlayId = m_nextPlayId == kMaxBalance ? 1 : m_nextPlayId + 1;
    m_openPlayId = playId;
    record("stake", pence, playId);
    return WalletAnswer{ true, playId, nullptr };
}

WalletAnswer CCabinetWallet::declineStake(std::int32_t pence, const char* reason)
{
    m_openPlayId = -1;
    return refuse("stakeRefused", pence, -1, reason);
}

WalletAnswer CCabinetWallet::endPlay(std::optional<std::int32_t> playId, std::optional<std::int32_t> win)
{
    const std::int64_t amount = win.value_or(0);
    if (!playId)
        return refuse("winRefused", amount, -1, "no play id");
    // The sign is tested first because a request carrying the id -1 would otherwise match the -1
    // that means no open play. A wrong id leaves the open play open.
    if (m_openPlayId < 0 || *playId != m_openPlayId) {
        const bool issued = *playId > 0 && *playId < m_nextPlayId;
        return refuse("winRefused", amount, *playId,
                      issued ? "the play is not open: it has ended or a later play began" : "no play has this id");
    }
    m_openPlayId = -1;   // refused or paid, this was the play's one end
    if (!win)
        return refuse("winRefused", amount, *playId, "no win amount");
    if (*win < 0)
        return refuse("winRefused", amount, *playId, "a negative win");
    if (m_credit + m_bank + *win > kMaxBalance)
        return refuse("winRefused", amount, *playId, "the wallet cannot hold the win");
    m_bank += *win;
    record("win", *win, *playId);
    return WalletAnswer{ true, *playId, nullptr };
}

std::int32_t CCabinetWallet::transfer()
{
    const std::int64_t moved = m_bank;
    if (moved == 0)
        return 0;
    // The sum of credit and bank stays the same, so no limit needs checking.
    m_credit += moved;
    m_bank = 0;
    record("transfer", moved);
    return static_cast<std::int32_t>(moved);
}

std::int32_t CCabinetWallet::collect()
{
    const std::int64_t paid = m_bank;
    if (paid <= 0)
        return 0;
    m_bank = 0;
    record("collect", paid);
    return static_cast<std::int32_t>(paid);
}

std::int32_t CCabinetWallet::refund()
{
    // The open play is left alone, so its win can still be paid after the refund.
    const std::int64_t paid = m_credit + m_bank;
    if (paid <= 0)
        return 0;
    m_credit = 0;
    m_bank = 0;
    record("refund", paid);
    return static_cast<std::int32_t>(paid);
}

std::int32_t CCabinetWallet::grantFreePlay(std::int32_t pence)
{
    if (m_credit != 0 || pence <= 0 || m_bank + pence > kMaxBalance)
        return 0;
    m_credit = pence;
    record("free", pence);
    return pence;
}

WalletFigures CCabinetWallet::figures() const
{
    WalletFigures f;
    f.credit = static_cast<std::int32_t>(m_credit);
    f.bank = static_cast<std::int32_t>(m_bank);
    f.spendable = static_cast<std::int32_t>(m_credit + m_bank);
    f.collectable = f.bank;
    f.transferable = f.bank;
    f.paying = 0;
    return f;
}

std::string CCabinetWallet::moneyFields() const
{
    const WalletFigures f = figures();
    return "spendable=" + std::to_string(f.spendable) + "&credit=" + std::to_string(f.credit) +
           "&bank=" + std::to_string(f.bank) + "&collectable=" + std::to_string(f.collectable) +
           "&transferable=" + std::to_string(f.transferable) + "&paying=" + std::to_string(f.paying);
}

WalletAnswer CCabinetWallet::refuse(const char* event, std::int64_t amount, std::int32_t playId, const char* reason)
{
    record(event, amount, playId, reason);
    // The ledger gets the id that was asked for, the caller gets -1. The answer carries the reason
    // pointer itself, so the text must outlive it.
    return WalletAnswer{ false, -1, reason };
}

void CCabinetWallet::record(const char* event, std::int64_t amount, std::int32_t playId, const char* reason)
{
    const LedgerLine line{ event, amount, playId, reason, m_credit, m_bank };
    if (m_ledger)
        m_ledger->record(line);
    if (m_listener)
        m_listener(line);
}
