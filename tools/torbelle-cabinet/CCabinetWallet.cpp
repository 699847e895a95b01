// The wallet's rules and its ledger entries.
#include "CCabinetWallet.h"

#include "CCabinetLedger.h"

bool CCabinetWallet::insertCoin(std::int32_t pence)
{
    if (pence <= 0 || m_credit + m_bank + pence > kMaxBalance)
        return false;
    m_credit += pence;
    record("coin", pence);
    return true;
}

std::optional<std::int32_t> CCabinetWallet::takeStake(std::int32_t pence)
{
    if (pence <= 0 || m_credit + m_bank < pence)
        return std::nullopt;
    const std::int64_t fromCredit = pence < m_credit ? pence : m_credit;
    m_credit -= fromCredit;
    m_bank -= pence - fromCredit;
    const std::int32_t playId = m_nextPlayId++;
    record("stake", pence, playId);
    return playId;
}

bool CCabinetWallet::payWin(std::int32_t playId, std::int32_t pence)
{
    if (pence < 0 || m_credit + m_bank + pence > kMaxBalance)
        return false;
    if (pence == 0)
        return true;
    m_bank += pence;
    record("win", pence, playId);
    return true;
}

std::int32_t CCabinetWallet::transfer()
{
    const std::int64_t moved = m_bank;
    if (moved == 0)
        return 0;
    m_credit += moved;
    m_bank = 0;
    record("transfer", moved);
    return static_cast<std::int32_t>(moved);
}

std::int32_t CCabinetWallet::collect()
{
    const std::int64_t paid = m_credit + m_bank;
    if (paid == 0)
        return 0;
    m_credit = 0;
    m_bank = 0;
    record("collect", paid);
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
    f.collectable = f.spendable;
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

void CCabinetWallet::record(const char* event, std::int64_t amount, std::int32_t playId)
{
    if (m_ledger)
        m_ledger->record(event, amount, playId, m_credit, m_bank);
}
