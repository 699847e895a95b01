// The rules' view of the shell's money, over the game's shell link.
#pragma once

#include "rules/IShellMoney.h"

class ShellLink;

class CShellMoney : public IShellMoney {
public:
    explicit CShellMoney(ShellLink& link) : m_link(link) {}

    int addWin(int amount) override;
    bool startPlay(int spend) override;
    bool modeIs(const char* name) const override;
    int spendable() const override;
    float returnPercentage() const override;
    int baseStake() const override;

private:
    ShellLink& m_link;   // lives from the game start to its end, longer than the rules
};
