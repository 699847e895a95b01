// Placeholder bodies until the glass displays are written.
#include "presentation/GlassDisplays.h"

void showMessage(float, const char*, ...) {}
void clearMessage() {}
void pulseMessage(float) {}
bool creditGlassFrame(CNode2D*) { return true; }
bool bankGlassFrame(CNode2D*) { return true; }
bool messageGlassFrame(CNode2D*) { return true; }
bool rtpGlassFrame(CNode2D*) { return true; }
