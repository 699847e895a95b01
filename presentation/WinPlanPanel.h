// The win plan panel of the selected stake, and the presentation the rules call into.
#pragma once

#include "rules/IRulesPresentation.h"

/// Shows the background, badge and symbols of the selected stake's panel, hiding the others.
void showWinPlanPanel();

/// The rules' calls into the screen, answered by the glass, buttons and panel.
class CGamePresentation : public IRulesPresentation {
public:
    void showWinPlanPanel() override;
    void refreshButtons() override;
    void clearBankWinFigure() override;
    void announceHoldOffer(const char* message) override;
};
