// What a play owes the player at any moment: the one rule behind every early end of a play
// (the shell's "term", the inactivity guard) and behind a restart after a power cut.
#pragma once

#include "rules/StoredPlay.h"

/// The win the play has decided for the player as it was last saved and not yet awarded:
/// a decided outcome's line win or feature prize, the line's value at its rung on the gamble
/// ladder, an exchange's feature prize, or a feature's decided part wins with the planned
/// prize of every part not yet decided. Nothing before the outcome is decided, and nothing
/// once the play's end is going out (its win is awarded already).
OwedWin owedToPlayer(const StoredPlay& play);
