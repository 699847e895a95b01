// What the screen code reads of the game: the shell's figures, the rules and a few play flags.
// The game sets it once at start-up; every per-frame function of the presentation reaches the
// game through here, so no screen file keeps a global of its own.
#pragma once

#include "engine/DeadlineTimer.h"

class RulesContext;
class ShellLink;

/// Play flags the presentation reads and the play flow writes (main thread).
struct ScreenFlags {
    bool spinKick = false;            // a spin was started: the reels creep back in their start window
    bool spinSounds = false;          // the reels play their stop sounds as they come to rest
    int gambleRung = 0;               // the gamble ladder's current rung (the pound-sign shower grows with it)
    int bankWinFigure = 0;            // pence the features have counted out, not yet with the shell
    DeadlineTimer nudgeButtonDelay;   // the nudge buttons show once it expires
};

/// The game's parts the presentation works on. Pointers, because the game makes them in its
/// start-up order; all are set before the scene is built.
struct PresentationContext {
    ShellLink* shell = nullptr;
    RulesContext* rules = nullptr;    // the play record, the reel set, the selected and play stakes
    ScreenFlags* flags = nullptr;
};

/// Installs the game's context (null detaches it, at the end of the run).
void setPresentationContext(PresentationContext* context);
/// The installed context; asserts that the game installed one.
PresentationContext& presentationContext();
