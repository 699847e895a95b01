// Placeholder attract half: returns as soon as the hand-over rule says so.
#include "app/GameContext.h"
#include "app/MainCycleHalves.h"
#include "engine/CEngine.h"

namespace {

bool hasMoneyToPlay(const ShellValues& values)
{
    return values.collectable.load() > 0 || values.transferable.load() > 0 || values.spendable.load() >= 50;
}

} // namespace

bool AttractHalf::begin()
{
    return !hasMoneyToPlay(m_game.shell().values());
}

bool AttractHalf::stepFrame()
{
    return !CEngine::get().isQuitting() && m_game.shell().values().spendable.load() < 50;
}

void AttractHalf::end() {}
