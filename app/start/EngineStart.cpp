// The engine start and its tear-down; the first failure ends the start quietly after its log line.
#include "app/start/EngineStart.h"

#include "app/start/CX11WindowSystem.h"
#include "app/start/GameArguments.h"
#include "app/start/GameMain.h"
#include "app/start/GameStart.h"
#include "app/start/RunFlagFile.h"
#include "audio/AudioDevice.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"
#include "journal/CJournal.h"
#include "log/ErrorLog.h"
#include "media/PackageSettings.h"
#include "platform/CPlatformCommunicationProtocols.h"
#include "settings/CGameSettings.h"
#include "settings/CInstanceRegistry.h"
#include "settings/CSavedVariables.h"
#include "settings/CUserOptions.h"

#include <array>
#include <strings.h>

namespace {

// Brings the program up in a fixed order, hands control to gameMain and writes the state out
// afterwards. engineStart makes the game first, then loads the user options, because
// attachPlatform picks the platform from them; only then are the stores opened and an interrupted
// play restored. A refused game start or a failed platform attach returns before the stores are
// opened, so tearDown runs only once gameMain has returned, whatever its result.
constexpr const char* kComponent = "CEng";

struct ProtocolWord {
    const char* word;
    int code;
};
constexpr std::array<ProtocolWord, 4> kProtocolWords{{
    {"open", CPlatformCommunicationProtocols::kOpen},
    {"itbox", CPlatformCommunicationProtocols::kItbox},
    {"gamestec", CPlatformCommunicationProtocols::kAutomation},
    {"gamesnet", CPlatformCommunicationProtocols::kAutomation},
}};

void tearDown()
{
    deleteRunFlagFile();
    CGameSettings::get().save();
    CJournal::get().save();
    CPlatformCommunicationProtocols::get().detach();
    AudioDevice::get().close();
    CVideoDevice::get().Close();   // stores "Window Coords" in the user options
    // Has to follow the video device's Close, or the coordinates stored there would not be
    // written.
    CUserOptions::get().save();
}

} // namespace

// Searches the table in order; a null word matches nothing and gives kNone, while "ITBox" gives
// kItbox.
int protocolCodeOf(const char* word)
{
    for (const ProtocolWord& entry : kProtocolWords)
        if (word && ::strcasecmp(word, entry.word) == 0)
            return entry.code;
    return CPlatformCommunicationProtocols::kNone;
}

bool attachPlatform()
{
    CPlatformCommunicationProtocols& platform = CPlatformCommunicationProtocols::get();
    const std::string* number = CUserOptions::get().lookup("11", CUserOptions::kBuiltIn);
    // Only the first character counts, passed on as its character code; the cast keeps it from
    // turning negative.
    if (!number || number->empty() || !platform.attach(static_cast<unsigned char>((*number)[0]))) {
        logError(kComponent, "Failed to attach to a platform");
        return false;
    }
    const std::string* forced = CUserOptions::get().lookup("PlatformCommunicationProtocols", CUserOptions::kFile);
    // The user's word counts only when the attach above left the kind at kNone; otherwise it is
    // ignored.
    if (!forced || platform.getPlatformKind() != CPlatformCommunicationProtocols::kNone)
        return true;
    if (!platform.attach(protocolCodeOf(forced->c_str()))) {
        logError(kComponent, "Failed to attach to a platform forced by user key");
        return false;
    }
    return true;
}

void openGameStores()
{
    CJournal::get().load();
    CSavedVariables::get().loadSaved();
    CGameSettings::get().load();
}

RunEnd engineStart(const GameArguments& arguments)
{
    CEngine::get().setQuit(false);
    // Declared before started, so it is destroyed after the game start's result, which was made
    // with its address.
    CX11WindowSystem windows;
    GameStartParameters start;
    start.shell = arguments.shell;
    start.windows = &windows;
    GameStartResult started = gameStart(start);
    if (!started.game)
        return started.refusal;
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
    CUserOptions::get().load();
    SetMediaRoot(nullptr);
    if (!attachPlatform())
        return RunEnd::NoPlatform;
    openGameStores();
    restoreInterruptedPlay(*started.game);
    // From here until tearDown the flag file is on disk, so a run that dies in between leaves it
    // behind.
    writeRunFlagFile();
    const RunEnd end = gameMain(started.game, arguments, windows);
    tearDown();
    CInstanceRegistry::get().releaseInstance();   // everything is written: the next copy may start
    return end;
}
