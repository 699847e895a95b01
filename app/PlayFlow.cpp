// Shared play record changes.
#include "app/PlayFlow.h"

#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "rules/PlayRecord.h"

// Leaves the hold fields of the same SpinState alone; clearHoldFields() covers those.
void clearNudgeState(SpinState& spin)
{
    spin.nudgesAvailable = false;
    spin.nudgePhase = false;
    spin.nudgeCount = 0;
    spin.bonusNudge = false;
}

void clearHoldFields(SpinState& spin)
{
    spin.holdsEnabled = false;
    spin.held = {};
    spin.heldMask = 0;
    spin.consecutiveHolds = 0;
    spin.previousHeldCodes = {};
}

const StakeMedia& stakeMediaOf(int stake)
{
    // A negative index means the stake was not found. It has to be caught before the cast, which
    // would turn -1 into a huge index.
    const int index = stakeIndexOf(stake);
    return kStakeMedia[static_cast<std::size_t>(index < 0 ? 0 : index)];
}

void showStakeRefused()
{
    showMessage(2.0f, "STAKE NOT TAKEN");
    moneyChanged(true);
    refreshButtons();
}
