// Placeholder bodies until the transient object list is written.
#include "presentation/TransientObjects.h"

void addTransient(CNode2D*) {}
void destroyTransients() {}
