// The win plan panel of the selected stake, and the rules' calls into the screen.
#include "presentation/WinPlanPanel.h"

#include "audio/CAudio.h"
#include "graphics/CNode2D.h"
#include "media/CMediaLibrary.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/GroupAction.h"
#include "presentation/PresentationContext.h"
#include "presentation/SceneLookup.h"
#include "rules/RulesContext.h"
#include "rules/WinPlan.h"

namespace {

void showPanel(const StakeMedia& panel, bool shown)
{
    for (const char* name : {panel.background, panel.badge})
        if (CNode2D* node = findImage(name))
            node->m_visible = shown;
    CMediaLibrary::get().ForEachInGroup(panel.panelGroup, groupAction, 0.0f, shown ? kGroupShow : kGroupHide, kEveryGroup);
}

} // namespace

void showWinPlanPanel()
{
    for (const StakeMedia& panel : kStakeMedia)
        showPanel(panel, false);
    const int index = stakeIndexOf(presentationContext().rules->record().selectedStake);
    if (index >= 0)
        showPanel(kStakeMedia[static_cast<std::size_t>(index)], true);
}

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
    showMessage(2.0f, "%s", message);
    pulseMessage(1.5f);
    if (CAudio* sound = findSound("Sound#Torbelle_End"))
        sound->play();
}
