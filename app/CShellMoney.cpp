// The rules' money operations, each one call of the shell link.
#include "app/CShellMoney.h"

#include "shell/ShellLink.h"

int CShellMoney::addWin(int amount)
{
    return m_link.addWin(amount);
}

bool CShellMoney::startPlay(int spend)
{
    return m_link.startPlay(spend);
}

bool CShellMoney::modeIs(const char* name) const
{
    return m_link.modeIs(name);
}

// This getter and the two below load the shell's current value at every call and keep no copy, so
// two calls within one decision may see different figures.
int CShellMoney::spendable() const
{
    return m_link.values().spendable.load();
}

float CShellMoney::returnPercentage() const
{
    return m_link.values().returnPercentageReal.load();
}

int CShellMoney::baseStake() const
{
    return m_link.values().stakes[0].load();
}
