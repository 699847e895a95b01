// The game start, step by step; the first failure ends it after one log line.
#include "app/start/GameStart.h"

#include "app/start/GameKeyboard.h"
#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "journal/CJournal.h"
#include "log/ErrorLog.h"
#include "platform/CPlatformCommunicationProtocols.h"
#include "settings/CGameSettings.h"
#include "settings/CInstanceRegistry.h"
#include "settings/CSavedVariables.h"
#include "settings/UserFolders.h"
#include "shell/ShellResponderSettings.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr const char* kComponent = "CStart";

void quitGame()
{
    CEngine::get().setQuit(true);
}

std::unique_ptr<ShellLink> connectShell(const GameStartParameters& parameters)
{
    std::unique_ptr<ShellLink> link = parameters.createLink(ShellLink::kSocketMode, kShellInputLines, kShellLampLines,
                                                            parameters.shell.server, parameters.shell.port);
    if (!link) {
        logError(kComponent, "Ln%d,Failed to find out what I am", 185);
        return nullptr;
    }
    // No shell listening: a local wallet answers instead.
    if (link->getTransportState() != ShellLink::kSocketTransport)
        link->installBuiltInResponder(ShellResponderSettings::fromEnvironment(), &GameKeyboard::get());
    return link;
}

// The built-in responder names a Windows drive path; here that folder lives in the user's
// state folder. A path a real shell sends is used as it is.
std::string localVariablesRoot(const ShellLink& link)
{
    const std::string root = link.values().getVarsRoot();
    if (link.getTransportState() != ShellLink::kResponderTransport || !isDriveLetterPath(root))
        return root;
    return stateFolderForDrivePath(root);
}

// The shell's folder is made with every missing parent; one that cannot be made would lose
// every meter, so the game then keeps its own folder.
void takeShellVariablesRoot(const ShellLink& link)
{
    const std::string root = localVariablesRoot(link);
    if (root.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (!std::filesystem::is_directory(root)) {
        logError(kComponent, "Cannot use the shell's variables folder %s (%s); using %s", root.c_str(),
                 error.message().c_str(), CEngine::get().variablesFolder().c_str());
        return;
    }
    CPlatformCommunicationProtocols::get().setVariablesPath(root);
    CEngine::get().setPlatformVariablesPath(root);
    if (root != link.values().getVarsRoot())
        logError(kComponent, "The built-in responder's variables folder %s is kept in %s",
                 link.values().getVarsRoot().c_str(), root.c_str());
}

std::string storePath(const char* format)
{
    char path[1024];
    std::snprintf(path, sizeof path, format, CEngine::get().variablesFolder().c_str());
    return path;
}

} // namespace

bool discoverIdentity(ShellLink& link, int replyWaitMs)
{
    const ShellHandshake handshake = link.identify(replyWaitMs);
    return handshake.queued && handshake.replied;
}

// The meters belong to one identity; they are wiped only for a real change, seen in two
// identities both actually read: the saved one (loaded) and the shell's, whose reply gave its
// first stake and prize (the return percentage is 78 until the shell names another).
bool resetStoresForNewIdentity(GameContext& game, bool loaded)
{
    const ShellValues& shell = game.shell().values();
    const SavedIdentity now{shell.returnPercentageReal.load(), shell.stakes[0].load(), shell.prizes[0].load()};
    SavedIdentity& saved = game.identity();
    if (saved.rtp == now.rtp && saved.firstStake == now.firstStake && saved.firstPrize == now.firstPrize)
        return false;
    if (!shell.hasFirstStakeAndPrize.load()) {
        if (loaded)
            logError(kComponent, "The shell's reply lacks its first stake and prize (sap=); the meters are kept");
        return false;
    }
    saved = now;
    CSavedVariables::get().saveSaved();
    // Without a saved triple there is nothing to tell the meters belong to other parameters.
    if (!loaded)
        return false;
    for (const char* store : { "%s/Journal.dat", "%s/GameSettings.dat" }) {
        const std::string path = storePath(store);
        ::unlink(path.c_str());
        ::unlink(previousCopyPath(path).c_str());   // the same meters, one save older
    }
    return true;
}

bool restoreInterruptedPlay(GameContext& game)
{
    PlayKeeper& keeper = game.keeper();
    keeper.load();
    if (keeper.restoreStores()) {
        CSavedVariables::get().saveSaved();
        CGameSettings::get().save();
        CJournal::get().save();
    }
    ShellLink& shell = game.shell();
    switch (keeper.planResume(shell.openPlayAtHandshake())) {
    case ResumeAction::Resume:
        return true;
    case ResumeAction::EndAgain:
        shell.resumePlay(keeper.current().playId, keeper.current().win);
        if (shell.endPlay())
            keeper.completed();
        return false;
    case ResumeAction::None:
        break;
    }
    return false;
}

GameStartResult gameStart(const GameStartParameters& parameters)
{
    CEngine::get().seedRandomFromClock();
    CInstanceRegistry& registry = CInstanceRegistry::get();
    registry.setWindowSystem(parameters.windows);
    if (registry.checkInstance(kTorbelleInstanceKey)) {
        logError(kComponent, "Ln%d,Application currently registered", 176);
        return {nullptr, RunEnd::AlreadyRunning};
    }
    std::unique_ptr<ShellLink> link = connectShell(parameters);
    if (!link)
        return {nullptr, RunEnd::NoShell};
    if (!discoverIdentity(*link, parameters.replyWaitMs)) {
        logError(kComponent, "Ln%d,Failed to discover who I am", 206);
        return {nullptr, RunEnd::NoShell};
    }
    link->setQuitCallback(&quitGame);
    takeShellVariablesRoot(*link);

    auto game = std::make_unique<GameContext>(std::move(link), parameters.reelThread);
    CSavedVariables& saved = CSavedVariables::get();
    resetStoresForNewIdentity(*game, saved.loadSaved());
    CJournal::get().load();
    saved.loadSaved();
    // Settings that could not be read were reset, and with them the payout cycles: those are
    // saved at once, or the engine start's reload of the saved variables would bring back the
    // old cycles.
    if (!CGameSettings::get().load())
        saved.saveSaved();
    return {std::move(game), RunEnd::Asked};
}
