// The small resets of the spin state the rules and the play flow share.
#include "rules/PlayRecord.h"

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
