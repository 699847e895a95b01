// Placeholder bodies until the pound-sign shower is written.
#include "presentation/PoundSigns.h"

void setPoundSigns(bool) {}
bool poundSignFrame(CNode2D*) { return true; }
