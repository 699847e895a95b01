// A shell that never runs out of money, for headless machines (the simulator and tests).
#pragma once

#include "rules/IShellMoney.h"

#include <cstdint>
#include <string>

// Keeps running totals of stakes and wins but no balance: startPlay accepts any spend without
// touching the spendable figure, which changes only through setSpendable.
class CSimulatedShell : public IShellMoney {
public:
    CSimulatedShell(float returnPercentage, int baseStake, std::string mode = "live");

    int addWin(int amount) override;
    bool startPlay(int spend) override;
    bool modeIs(const char* name) const override;
    int spendable() const override { return m_spendable; }
    float returnPercentage() const override { return m_returnPercentage; }
    int baseStake() const override { return m_baseStake; }

    void setSpendable(int pence) { m_spendable = pence; }
    std::int64_t totalSpent() const { return m_spent; }
    std::int64_t totalWon() const { return m_won; }
    int playsStarted() const { return m_plays; }

private:
    float m_returnPercentage;
    int m_baseStake;
    std::string m_mode;
    int m_spendable = 1000000000;
    // The totals are 64-bit because they grow with every play: at 50p a play, a 32-bit int would
    // overflow after about 43 million plays.
    std::int64_t m_spent = 0;
    std::int64_t m_won = 0;
    int m_plays = 0;
};
