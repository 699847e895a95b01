// The game's settings of the reel model: its strips and timings, and the player's nudge.
#pragma once

class ReelSet;

/// 25 ticks a second, the three strips, a 0.35 s start window, a 0.035-stop bounce over 0.25 s
/// and chain-skip, as the game scene sets them up.
void setUpGameReels(ReelSet& reels);
/// One nudge of a reel: a stop back at 33 revolutions per minute, with the start windows and
/// spin delays switched off for that one motion. False when the reel cannot move.
bool nudgeGameReel(ReelSet& reels, int reel);
