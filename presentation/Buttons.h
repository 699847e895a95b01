// The on-screen buttons with the cabinet's lamp lines, the click test and the money watch.
#pragma once

#include "graphics/GraphicsTypes.h"

/// Lamps and buttons of the waiting state.
void refreshButtons();
/// Lamps and buttons once Start is pressed.
void startButtons();
/// The hold button of reel 0..2.
void holdReel(int reel);
void cancelHolds();
void transfer();
/// The node (CNode2D for mode 0, CNode3D for mode 1) the player clicked or touched in this
/// frame, or null. inset shrinks the hit rectangle, outset (used only without inset) grows it.
void* isClicked(const char* name, int index, bool circular = false, const IntRect* inset = nullptr,
                const IntRect* outset = nullptr, int mode = 0);
/// remember: store the shell's credit and bank + unreported win, false. Otherwise true when
/// either changed since they were stored (and store the new ones).
bool moneyChanged(bool remember);
