// What the player sees at the set-up of a play: the title, the buttons and lamps of the waiting
// state, and the shell's mode outside live play.
#include "app/play/NewPlayState.h"

#include "app/GameContext.h"
#include "app/cycle/InactivityGuard.h"
#include "app/cycle/MainCycle.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayMachine.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

namespace {

constexpr int kModeTextSize = 32;

} // namespace

PlayState NewPlayState::step()
{
    m_guard.renew();
    showNode(findImage("GamePlayTitle"), true);
    // As the main cycle saves after each in-credit half: a power cut loses at most the play under way.
    saveGameState();
    m_game.keeper().completed();
    startPlayRecord();
    if (m_game.game().repeatPending > 0)
        return PlayState::RepeatChance;
    setLamps();
    const PlayState next = hasMoneyToPlay(m_game.shell().values()) ? offerPlay() : PlayState::NoCredit;
    if (!m_game.shell().modeIs("live"))
        showModeText();
    return next;
}

void NewPlayState::startPlayRecord()
{
    // The reels come back at these stops after a restart.
    const std::array<int, kReelCount> stops = m_game.rules().currentStops();
    for (std::size_t r = 0; r < stops.size(); ++r)
        m_game.cycles().restingStops()[r] = stops[r];
    PlayRecord& record = m_game.record();
    record.spin.held = {};
    record.trail.counted = { true, true, true };
    record.trail.bonusUsed = false;
}

void NewPlayState::setLamps()
{
    ShellLink& shell = m_game.shell();
    shell.setLamps(0, { 7, 1, 2, 5 });
    const bool transferable = shell.values().transferable.load() > 0;
    shell.setLamps(transferable ? 2 : 0, { 2 });
    showNode(findImage("TransferButton"), transferable);
    shell.setLamps(0, { 3, 4, 6 });
    for (int reel = 0; reel < kReelCount; ++reel)
        showNode(findImage("NudgeButton", reel), false);
}

PlayState NewPlayState::offerPlay()
{
    m_game.offers().makeOffers();
    alternateLit(false);
    moneyChanged(true);
    refreshButtons();
    return PlayState::Idle;
}

// The mode text ("demo", ...) stands on the message line until the next message replaces it.
void NewPlayState::showModeText()
{
    ::showModeText(m_game.shell().modeIs().c_str(), kModeTextSize);
}
