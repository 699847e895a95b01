// Small changes to the play record that several play states make alike.
#pragma once

struct SpinState;
struct StakeMedia;

/// Nudges available, nudge phase, nudge count and bonus nudge cleared.
void clearNudgeState(SpinState& spin);
/// Holds withdrawn: holds enabled, held flags, held mask, consecutive holds and previous codes.
void clearHoldFields(SpinState& spin);
/// The shell did not take the stake: the play is dropped, the message says so and the waiting
/// buttons come back.
void showStakeRefused();
/// The win plan panel's media names of a stake (the 50p panel's for a stake not on the panel).
const StakeMedia& stakeMediaOf(int stake);
