// What the rules ask of the screen; the presentation fills it in, headless runs leave it empty.
#pragma once

class IRulesPresentation {
public:
    virtual ~IRulesPresentation() = default;

    /// Shows the win plan panel of the selected stake.
    virtual void showWinPlanPanel() {}
    /// Redraws the buttons and their lamps.
    virtual void refreshButtons() {}
    /// The bank display's win figure goes back to 0 once a win is with the shell.
    virtual void clearBankWinFigure() {}
    /// Announces a hold offer: the message for 2 s, swelling once over 1.5 s, and its sound.
    virtual void announceHoldOffer(const char* /*message*/) {}
};
