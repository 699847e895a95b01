// Placeholder in-credit half: returns when the player has no money left in the machine.
#include "app/GameContext.h"
#include "app/MainCycleHalves.h"
#include "engine/CEngine.h"

bool InCreditHalf::begin()
{
    const ShellValues& values = m_game.shell().values();
    return values.spendable.load() > 0 || values.collectable.load() > 0 || values.transferable.load() > 0;
}

bool InCreditHalf::stepFrame()
{
    return !CEngine::get().isQuitting() && m_game.shell().values().spendable.load() >= 50;
}

void InCreditHalf::end() {}
