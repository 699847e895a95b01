// Placeholder bodies until the reel presentation is written.
#include "presentation/ReelPresentation.h"

void buildReels() {}
bool reelFrame(CNode3D*, int) { return true; }
void setReelsLit(bool) {}
void alternateLit(bool) {}
void pulseHeldReel(int) {}
void resetHeldReels() {}
void hideFace(int, int) {}
void showLineFaces() {}
CNode2D* reelShadow(int) { return nullptr; }
float starBurst(const char*, int, int, int, float, bool, float) { return 0.0f; }
