// Placeholder bodies until the group actions are written.
#include "presentation/GroupAction.h"

void groupAction(void*, float, int) {}
bool playAnimationsFrame(CNode2D*) { return true; }
bool nudgeButtonsFrame(CNode2D*) { return false; }
bool repeatNoFrame(CNode2D*) { return true; }
bool oppositeFrame(CNode2D*) { return true; }
