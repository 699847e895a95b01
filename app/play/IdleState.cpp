// What the player sees while the machine waits: the stake's win plan, the hold, cancel, transfer,
// exit, Bet Up and Start buttons with their lamps, the reels lit and dimmed by turns.
#include "app/play/IdleState.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "engine/CEngine.h"
#include "graphics/CInputs.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

namespace {

struct ButtonRow {
    IdleState::Button button;
    const char* name;
    int index;
    int line;
};

// Line 5 serves Bet Up and the third hold: Bet Up comes first, so it wins while it is shown.
constexpr std::array<ButtonRow, IdleState::kButtonCount> kButtons{{
    { IdleState::kExit,     "ExitButton",     0, 0 },
    { IdleState::kBetUp,    "BetUpButton",    0, 5 },
    { IdleState::kHold1,    "HoldButton",     0, 3 },
    { IdleState::kHold2,    "HoldButton",     1, 4 },
    { IdleState::kHold3,    "HoldButton",     2, 5 },
    { IdleState::kCancel,   "CancelButton",   0, 1 },
    { IdleState::kTransfer, "TransferButton", 0, 2 },
    { IdleState::kStart,    "StartButton",    0, 7 },
}};
constexpr bool buttonsInOrder()
{
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (static_cast<std::size_t>(kButtons[i].button) != i) return false;
    return true;
}
static_assert(buttonsInOrder());

const ButtonRow& rowOf(IdleState::Button button)
{
    return kButtons[static_cast<std::size_t>(button)];
}

} // namespace

void IdleState::enter()
{
    for (const ButtonRow& row : kButtons)
        m_nodes[static_cast<std::size_t>(row.button)] = findImage(row.name, row.index);
    m_betUpSound = findSound("Sound#HoldReel");
}

PlayState IdleState::step()
{
    alternateLit(true);
    if (!hasMoneyToPlay(m_game.shell().values()))
        return PlayState::NewPlay;   // paid out at the cabinet: the set-up leaves for attract
    if (!followLink())
        return PlayState::Idle;
    if (moneyChanged(false)) {
        // The buttons change with the money: a press in this frame may have meant the old set.
        refreshButtons();
        m_input.ignoreFrame();
        return PlayState::Idle;
    }
    if (acts(kExit)) {
        CEngine::get().setQuit();
        return PlayState::Idle;
    }
    if (acts(kBetUp)) {
        playSound(m_betUpSound);
        m_game.rules().betUp();
        return PlayState::Idle;
    }
    for (int reel = 0; reel < kReelCount; ++reel) {
        if (acts(static_cast<Button>(kHold1 + reel))) {
            holdReel(reel);
            return PlayState::Idle;
        }
    }
    if (acts(kCancel)) {
        cancelHolds();
        return PlayState::Idle;
    }
    if (acts(kTransfer)) {
        transfer();
        return PlayState::Idle;
    }
    if (acts(kStart))
        return start();
    return PlayState::Idle;
}

// No play is taken while the shell's link is down; the glass says so until it is back.
bool IdleState::followLink()
{
    const bool up = sayWhileLinkDown(m_game.shell());
    if (up && m_linkWasDown) {
        moneyChanged(true);
        refreshButtons();
    }
    m_linkWasDown = !up;
    return up;
}

// A button acts when it is available and its line went down, or when the player clicked it.
bool IdleState::acts(Button button)
{
    const ButtonRow& row = rowOf(button);
    if (isAvailable(button) && m_input.pressed(row.line))
        return true;
    // Only a frame with a press can hold a click; the others skip the lookups.
    return CInputs::get().m_left.pressed && isClicked(row.name, row.index) != nullptr;
}

bool IdleState::isAvailable(Button button) const
{
    const CNode2D* node = m_nodes[static_cast<std::size_t>(button)];
    return node ? isNodeShown(node) : isAvailableWithoutScene(button);
}

// Without a scene (a headless run) the buttons are available when the buttons' own rules would
// show them, so that the lines still play.
bool IdleState::isAvailableWithoutScene(Button button) const
{
    const PlayRecord& record = m_game.record();
    const ShellValues& values = m_game.shell().values();
    const bool anyHeld = record.spin.held[0] || record.spin.held[1] || record.spin.held[2];
    switch (button) {
    case kBetUp:    return !anyHeld && values.spendable.load() >= kPlayableSpend;
    case kHold1:
    case kHold2:
    case kHold3:    return record.spin.holdsEnabled && m_game.rules().playStake() == record.selectedStake;
    case kCancel:   return anyHeld;
    case kTransfer: return values.transferable.load() > 0;
    case kStart:    return values.spendable.load() >= record.selectedStake;
    default:        return true;
    }
}

PlayState IdleState::start()
{
    startButtons();
    m_game.keeper().stakeGoingOut(false);
    if (m_game.cycles().startOfPlay())
        return PlayState::Starting;
    m_game.keeper().dropPlay();
    showStakeRefused();
    return PlayState::Idle;
}
