// The attract/in-credit alternation with its duration meters, saves and the quit's clean-up.
#include "app/cycle/MainCycle.h"

#include "app/GameContext.h"
#include "app/cycle/FrameWatch.h"
#include "app/scene/GameScene.h"
#include "engine/CEngine.h"
#include "graphics/CInputs.h"
#include "graphics/CVideoDevice.h"
#include "journal/CJournal.h"
#include "log/ErrorLog.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "presentation/TransientObjects.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

namespace {

// Alternates the attract and in-credit halves frame by frame until a quit ends the cycle.
// runFrame() draws around stepFrame(), which begins or steps the half named by m_half and passes a
// finished one to endHalf(); the next half begins on the following frame. The quit flag is tested
// here only after an in-credit half, so a quit during attract still passes through one before the
// cycle is over.
const char* durationMeter(MainCycle::Half half)
{
    return half == MainCycle::Half::Attract ? "Attract Duration" : "InCredit Duration";
}

} // namespace

void saveGameState()
{
    CSavedVariables::get().saveSaved();
    CGameSettings::get().save();
    CJournal::get().save();
}

MainCycle::MainCycle(GameContext& game)
    : m_game(game)
    , m_attract(game)
    , m_inCredit(game)
{
    // A play in progress at start-up is resumed before anything else, whatever the money.
    if (game.keeper().isPlayInProgress()) {
        m_half = Half::InCredit;
        m_resuming = true;
    }
}

bool MainCycle::beginHalf()
{
    if (m_half == Half::Attract)
        showNode(findImage("GamePlayTitle"), true);
    m_stopwatch.start(0.0f);
    m_running = true;
    if (m_resuming) {
        // Cleared before use, so only the first half resumes a play and later ones go through the
        // normal begin().
        m_resuming = false;
        m_inCredit.beginResumed(m_game.keeper().current());
        return true;
    }
    return m_half == Half::Attract ? m_attract.begin() : m_inCredit.begin();
}

bool MainCycle::stepHalf()
{
    return m_half == Half::Attract ? m_attract.stepFrame() : m_inCredit.stepFrame();
}

void MainCycle::endHalf()
{
    if (m_half == Half::Attract)
        m_attract.end();
    else
        m_inCredit.end();
    m_running = false;
    // The cast drops the fraction, so 12.9 s adds 12. After an in-credit half this must come
    // before saveGameState(), or the save would miss that half's time.
    CJournal::get().add(durationMeter(m_half), static_cast<std::int32_t>(m_stopwatch.elapsed()));
    if (m_half == Half::Attract) {
        m_half = Half::InCredit;
        return;
    }
    saveGameState();
    if (CEngine::get().isQuitting())
        finishCycle();
    else
        m_half = Half::Attract;
}

// The pieces made during play go, and the cabinet's play lamps go dark.
void MainCycle::finishCycle()
{
    destroyTransients();   // the transient model nodes too
    m_game.shell().setLamps(0, {1, 3, 4, 6, 2, 5, 7});
    m_half = Half::Over;
}

bool MainCycle::stepFrame()
{
    if (m_half == Half::Over)
        return false;
    followShellLink(m_game);
    // Each half renews the inactivity guard as it begins and checks it once a frame.
    const bool stillRunning = m_running ? stepHalf() : beginHalf() && stepHalf();
    if (!stillRunning)
        endHalf();
    return m_half != Half::Over;
}

void followShellLink(GameContext& game)
{
    ShellLink& shell = game.shell();
    if (!shell.takeReconnection())
        return;
    shell.identify();
    shell.resendLamps();
    // The shell's open play is read only after identify() has greeted it again.
    game.keeper().afterReconnect(shell.openPlayAtHandshake());
}

bool MainCycle::runFrame()
{
    CVideoDevice& device = CVideoDevice::get();
    device.BeginFrame();
    const bool going = stepFrame();
    device.RenderFrame();
    // Edges are cleared after the step has read them; clearing them earlier in the frame would
    // lose presses.
    CInputs::get().ClearEdges();
    return going;
}

bool mainCycle(GameContext& game)
{
    if (!InitialiseGameScene(game)) {
        logError("Game", "Ln%d,Failed to load media", 1105);
        CEngine::get().setQuit(true);
        return false;
    }
    MainCycle cycle(game);
    watchMainCycle(&cycle);
    while (cycle.runFrame()) {
    }
    // The watch keeps a plain pointer to the local cycle, so it must be dropped before the cycle
    // goes out of scope.
    watchMainCycle(nullptr);
    return true;
}
