// The headless machines' shell: it takes every stake and keeps every win.
#include "rules/CSimulatedShell.h"

#include <strings.h>

CSimulatedShell::CSimulatedShell(float returnPercentage, int baseStake, std::string mode)
    : m_returnPercentage(returnPercentage)
    , m_baseStake(baseStake)
    , m_mode(std::move(mode))
{
}

int CSimulatedShell::addWin(int amount)
{
    m_won += amount;
    return 0;
}

bool CSimulatedShell::startPlay(int spend)
{
    m_spent += spend;
    ++m_plays;
    return true;
}

bool CSimulatedShell::modeIs(const char* name) const
{
    return name && strcasecmp(name, m_mode.c_str()) == 0;
}
