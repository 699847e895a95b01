// Placeholder bodies until the buttons are written.
#include "presentation/Buttons.h"

void refreshButtons() {}
void startButtons() {}
void holdReel(int) {}
void cancelHolds() {}
void transfer() {}
void* isClicked(const char*, int, bool, const IntRect*, const IntRect*, int) { return nullptr; }
bool moneyChanged(bool) { return false; }
