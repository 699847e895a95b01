// What several play states share.
#include "app/play/PlayFlow.h"

#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "shell/ShellState.h"

bool hasMoneyToPlay(const ShellValues& values)
{
    return values.collectable.load() > 0 || values.transferable.load() > 0 ||
           values.spendable.load() >= kPlayableSpend;
}

const StakeMedia& stakeMediaOf(int stake)
{
    const int index = stakeIndexOf(stake);
    return kStakeMedia[static_cast<std::size_t>(index < 0 ? 0 : index)];
}

void showStakeRefused()
{
    showMessage(2.0f, "STAKE NOT TAKEN");
    moneyChanged(true);
    refreshButtons();
}
