// What several play states share: the money test of a play, the stake taken or refused, the
// lost link on the glass and the win plan media of a stake.
#pragma once

#include "rules/WinPlan.h"

#include <cstdint>

class GameContext;
class ShellLink;
class ShellValues;

/// The least spendable money that plays: the smallest stake.
inline constexpr int kPlayableSpend = kStakes.front();

/// Money to play with: collectable or transferable money, or a stake's worth to spend. The one
/// hand-over rule of the two halves: a figure below zero is no money.
bool hasMoneyToPlay(const ShellValues& values);
/// The shell did not take the stake: the play is dropped, the message says so and the waiting
/// buttons come back.
void showStakeRefused();
/// The message line says "SHELL LINK DOWN" while the shell's link is down and is cleared of it
/// once the link is back; the states that wait on the shell call it every frame. True while up.
bool sayWhileLinkDown(const ShellLink& shell);
/// The shell took the play's stake under playId: the play is counted and kept as staked, once.
/// A play resumed at that step after a restart was counted when its stake was first taken up.
void takeStake(GameContext& game, std::int32_t playId);
/// The win plan panel's media names of a stake (the 50p panel's for a stake not on the panel).
const StakeMedia& stakeMediaOf(int stake);
