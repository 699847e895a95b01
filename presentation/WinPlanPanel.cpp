// The win plan panel of the selected stake, and the rules' calls into the screen.
#include "presentation/WinPlanPanel.h"

#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/PresentationContext.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/RulesContext.h"
#include "rules/WinPlan.h"

namespace {

// The background and badge are single images found by name, while the symbols go through the group
// calls.
void showPanel(const StakeMedia& panel, bool shown)
{
    for (const char* name : {panel.background, panel.badge})
        showNode(findImage(name), shown);
    if (shown)
        showGroup(panel.panelGroup);
    else
        hideGroup(panel.panelGroup);
}

} // namespace

void showWinPlanPanel()
{
    // Hiding the whole table first means a change of stake leaves no second panel showing.
    for (const StakeMedia& panel : kStakeMedia)
        showPanel(panel, false);
    const int index = stakeIndexOf(presentationContext().rules->record().selectedStake);
    // A stake that is not in the table gives a negative index, and then no panel is shown.
    if (index >= 0)
        showPanel(kStakeMedia[static_cast<std::size_t>(index)], true);
}

// The leading :: reaches the free function; without it the member would call itself without end.
void CGamePresentation::showWinPlanPanel()
{
    ::showWinPlanPanel();
}

void CGamePresentation::refreshButtons()
{
    ::refreshButtons();
}

void CGamePresentation::clearBankWinFigure()
{
    presentationContext().flags->bankWinFigure = 0;
}

void CGamePresentation::announceHoldOffer(const char* message)
{
    // Passing the text through %s keeps a percent sign in it from being read as a format.
    showMessage(2.0f, "%s", message);
    pulseMessage(1.5f);
    playSound(findSound("Sound#Torbelle_End"));
}
