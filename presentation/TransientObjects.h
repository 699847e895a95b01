// Image nodes made during play (blasts, star bursts, symbol pop-outs): owned by the game and
// destroyed at the end of the main cycle, unless their own animations destroyed them first.
#pragma once

class CNode2D;

/// The game owns node from now on.
void addTransient(CNode2D* node);
/// Hides, strips and destroys every transient node still alive.
void destroyTransients();
