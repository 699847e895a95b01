// The win plan panel of the selected stake, and the rules' calls into the screen.
#include "PresentationTestSupport.h"

#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "presentation/WinPlanPanel.h"
#include "rules/WinPlan.h"

namespace {

// Checks the win plan panel by reading the visible flags of scene images after the selected stake
// changes. The first test redraws the panel directly for each stake. The second goes through the
// rules, so a bet change has to reach the screen by itself, and then calls the presentation for
// the bank figure and the message line. Both tests write to the context's shared record before
// anything is drawn.
class WinPlanPanelTest : public prestest::ContextTest {
protected:
    bool panelShown(const StakeMedia& panel)
    {
        bool all = findImage(panel.background)->m_visible && findImage(panel.badge)->m_visible;
        for (int row = 0; row < 8; ++row)
            all = all && findImage(panel.rowSprites, row)->m_visible;
        return all;
    }
    // Not the opposite of panelShown: with only some of its ten images visible, a panel fails both
    // checks.
    bool panelHidden(const StakeMedia& panel)
    {
        bool none = !findImage(panel.background)->m_visible && !findImage(panel.badge)->m_visible;
        for (int row = 0; row < 8; ++row)
            none = none && !findImage(panel.rowSprites, row)->m_visible;
        return none;
    }
};

} // namespace

TEST_F(WinPlanPanelTest, ShowsOnlyTheSelectedStakesPanel)
{
    // The stakes go down and up, so each redraw must also hide the panel shown in the pass before.
    for (int stake : {100, 50, 200, 75}) {
        SCOPED_TRACE(stake);
        record().selectedStake = stake;
        showWinPlanPanel();
        for (const StakeMedia& panel : kStakeMedia) {
            if (panel.stake == stake)
                EXPECT_TRUE(panelShown(panel)) << panel.background;
            else
                EXPECT_TRUE(panelHidden(panel)) << panel.background;
        }
        EXPECT_FALSE(findImage("Winplan#Symbols(L)", 0)->m_visible) << "the lit sprites are not the panel's";
    }
}

TEST_F(WinPlanPanelTest, RulesReachThePanelTheBankFigureAndTheMessageLine)
{
    CGamePresentation presentation;
    // Works on the same record as the fixture but carries a presentation, which is declared first
    // so that it outlives this context.
    RulesContext withScreen(record(), rules().reels(), CEngine::get().getRandom(), rules().journal(),
                            rules().settings(), rules().shell(), &presentation);
    record().selectedStake = 200;
    // From 200 the next stake up wraps round to 50, which is entry 0 of kStakeMedia; 200 is entry
    // 2.
    withScreen.betUp();
    EXPECT_EQ(record().selectedStake, 50);
    EXPECT_TRUE(panelShown(kStakeMedia[0]));
    EXPECT_TRUE(panelHidden(kStakeMedia[2]));

    flags().bankWinFigure = 350;
    presentation.clearBankWinFigure();
    EXPECT_EQ(flags().bankWinFigure, 0);

    presentation.announceHoldOffer("HOLD THAT WIN!");
    CNode2D* message = findImage("Glass#Message");
    EXPECT_TRUE(message->m_visible);
    ASSERT_EQ(message->animations().size(), 1u);
    EXPECT_FLOAT_EQ(message->animations()[0]->m_seconds, 0.75f) << "swells once over 1.5 s";
    messageGlassFrame(message);   // the frame it is painted in
    advanceSeconds(2.04);
    messageGlassFrame(message);
    EXPECT_FALSE(message->m_visible) << "shown for 2 s";
}
