// Placeholder bodies until the win plan panel is written.
#include "presentation/WinPlanPanel.h"

void showWinPlanPanel() {}
void CGamePresentation::showWinPlanPanel() {}
void CGamePresentation::refreshButtons() {}
void CGamePresentation::clearBankWinFigure() {}
void CGamePresentation::announceHoldOffer(const char*) {}
