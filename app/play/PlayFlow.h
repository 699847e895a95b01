// What several play states share: the money test of a play, the refused stake and the win plan
// media of a stake.
#pragma once

#include "rules/WinPlan.h"

class ShellValues;

/// The least spendable money that plays: the smallest stake.
inline constexpr int kPlayableSpend = kStakes.front();

/// Money to play with: collectable or transferable money, or a stake's worth to spend. The one
/// hand-over rule of the two halves: a figure below zero is no money.
bool hasMoneyToPlay(const ShellValues& values);
/// The shell did not take the stake: the play is dropped, the message says so and the waiting
/// buttons come back.
void showStakeRefused();
/// The win plan panel's media names of a stake (the 50p panel's for a stake not on the panel).
const StakeMedia& stakeMediaOf(int stake);
