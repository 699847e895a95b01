// What the player sees at the set-up of a play: the title, the buttons and lamps of the waiting
// state, and the shell's mode outside live play.
#include "app/NewPlayState.h"

#include "app/GameContext.h"
#include "app/InactivityGuard.h"
#include "app/PlayMachine.h"
#include "app/SceneActions.h"
#include "graphics/CNode2D.h"
#include "graphics/CText2D.h"
#include "journal/CJournal.h"
#include "presentation/Buttons.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneLookup.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

namespace {

constexpr int kPlayableSpend = 50;

bool hasMoneyToPlay(const ShellValues& values)
{
    return values.collectable.load() > 0 || values.transferable.load() > 0 ||
           values.spendable.load() >= kPlayableSpend;
}

} // namespace

PlayState NewPlayState::step()
{
    m_guard.renew();
    showNode(findImage("GamePlayTitle"), true);
    saveState();
    startPlayRecord();
    if (m_game.game().repeatPending > 0)
        return PlayState::RepeatChance;
    setLamps();
    const PlayState next = hasMoneyToPlay(m_game.shell().values()) ? offerPlay() : PlayState::NoCredit;
    if (!m_game.shell().modeIs("live"))
        showModeText();
    return next;
}

// As the main cycle saves after each in-credit half: a power cut loses at most the play under way.
void NewPlayState::saveState()
{
    CSavedVariables::get().saveSaved();
    m_game.rules().settings().save();
    m_game.rules().journal().save();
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

// The mode text ("demo", ...) stands on the message line in black with a white outline until the
// next message replaces it.
void NewPlayState::showModeText()
{
    CText2D* font = findText("Glass#FontNo1");
    CNode2D* line = findImage("Glass#Message");
    if (!font || !line)
        return;
    font->m_fillColour = 0xFF000000;
    font->m_spareColours[0] = font->m_outlineColour;
    font->m_spareInts[0] = font->m_outline ? 1 : 0;
    font->m_spareInts[1] = font->m_outlineDx;
    font->m_spareInts[2] = font->m_outlineDy;
    font->m_outline = true;
    font->m_outlineColour = 0xFFFFFFFF;
    font->m_outlineDx = 3;
    font->m_outlineDy = 3;
    font->m_size = 32;
    const std::string mode = m_game.shell().modeIs();
    PaintIntoNode(font, line, 333, 58, "%s", mode.c_str());
    showNode(line, true);
}
