// Placeholder bodies until the trail display is written.
#include "presentation/TrailDisplay.h"

void refreshTrail() {}
bool updateTrailDisplay() { return true; }
