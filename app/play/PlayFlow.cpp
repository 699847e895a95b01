// What several play states share.
#include "app/play/PlayFlow.h"

#include "app/GameContext.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "shell/ShellLink.h"
#include "shell/ShellState.h"

#include <cstring>

namespace {

// The text doubles as the flag: sayWhileLinkDown compares it with the shown message to tell
// whether the notice is up.
constexpr const char* kLinkDownMessage = "SHELL LINK DOWN";

} // namespace

bool hasMoneyToPlay(const ShellValues& values)
{
    return values.collectable.load() > 0 || values.transferable.load() > 0 ||
           values.spendable.load() >= kPlayableSpend;
}

const StakeMedia& stakeMediaOf(int stake)
{
    const int index = stakeIndexOf(stake);
    // A negative index must become 0 before the cast, which would otherwise turn it into a huge
    // subscript.
    return kStakeMedia[static_cast<std::size_t>(index < 0 ? 0 : index)];
}

void showStakeRefused()
{
    showMessage(2.0f, "STAKE NOT TAKEN");
    moneyChanged(true);
    refreshButtons();
}

bool sayWhileLinkDown(const ShellLink& shell)
{
    const bool up = shell.isLinkUp();
    const bool said = std::strcmp(shownMessage(), kLinkDownMessage) == 0;
    // Acts only on a change: the notice is not sent again while it stands, and a different message
    // is left alone when the link is up.
    if (!up && !said)
        showMessage(-1.0f, "%s", kLinkDownMessage);
    else if (up && said)
        clearMessage();
    return up;
}

void takeStake(GameContext& game, std::int32_t playId)
{
    PlayKeeper& keeper = game.keeper();
    // Leaves before playTaken, so a play already at Staked is not counted twice.
    if (keeper.current().step == PlayStep::Staked)
        return;
    game.cycles().playTaken();
    keeper.staked(playId);
}
