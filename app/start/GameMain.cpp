// The game main, step by step.
#include "app/start/GameMain.h"

#include "app/GameContext.h"
#include "app/cycle/FrameWatch.h"
#include "app/cycle/MainCycle.h"
#include "app/start/CX11WindowSystem.h"
#include "app/start/GameArguments.h"
#include "app/start/GameKeyboard.h"
#include "app/start/GamePackage.h"
#include "app/start/GameShellWindow.h"
#include "app/start/WindowPlacement.h"
#include "audio/AudioDevice.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "journal/CJournal.h"
#include "media/CMediaLibrary.h"
#include "media/PackageSettings.h"
#include "media/RarPackage.h"
#include "settings/CInstanceRegistry.h"
#include "video/CSoundVideoFactory.h"
#include "video/GraphicsGlue.h"

#include <thread>

namespace {

// Carries one run from the choice of desk mode to the destruction of the game. gameMain starts the
// graphics from a GraphicsStartRecord, with openAudio registered beforehand as the audio hook,
// then connects the window to the shell and the instance registry, places it on the monitors and
// stays in mainCycle until the run ends. The graphics have to be up before the window's handle can
// be asked for, and shell and registry are disconnected before the game is destroyed. A failed
// graphics start returns early and leaves the game with the caller.
bool openAudio(int kind)
{
    return AudioDevice::get().open(kind);
}

// The media library's object makers live for the whole run.
CSoundVideoFactory& soundsAndVideos()
{
    static CSoundVideoFactory factory;
    return factory;
}

CGraphicsMediaFactory& mediaFactory()
{
    // Building this first calls soundsAndVideos, so the factory it points to is complete earlier
    // and destroyed later.
    static CGraphicsMediaFactory factory(&soundsAndVideos());
    return factory;
}

/// Desk mode as the command line asks, or by itself on a screen smaller than the frame.
void chooseDeskMode(const GameArguments& arguments, const CX11WindowSystem& windows)
{
    // An explicit argument wins over the screen's size, even on a screen large enough for the
    // whole frame.
    if (!arguments.deskArgument.empty()) {
        applyDeskModeArgument(arguments.deskArgument.c_str());
        return;
    }
    if (const std::optional<DeskSize> desk =
            deskSizeForScreen(windows.screenWidth(), windows.screenHeight(), kGameFrameWidth, kGameFrameHeight))
        CVideoDevice::get().setDeskMode(true, desk->width, desk->height);
}

/// The window's lower half on the main display and its upper half on the display above it;
/// a window that one screen holds whole sits at that screen's top-left corner.
void placeWindow(CX11WindowSystem& windows, WindowHandle window)
{
    const std::vector<MonitorRect> monitors = windows.monitors();
    const CVideoDevice& device = CVideoDevice::get();
    // A scaled window does not have the frame's fixed height, so desk mode passes 0 instead.
    const int height = device.isDeskMode() ? 0 : kGameFrameHeight;
    const WindowPosition position = placeGameWindow(monitors, height);
    windows.moveWindow(window, position.x, position.y);
}

WindowHandle gameWindow()
{
    const CX11Window* window = CVideoDevice::get().getWindow();
    // Without a window the handle is 0, for which CX11WindowSystem sends no request.
    return window ? static_cast<WindowHandle>(window->getWindowId()) : 0;
}

} // namespace

GraphicsStartRecord gameStartRecord(const IntRect* windowRect)
{
    GraphicsStartRecord record;
    record.deviceKind = kDeviceDirect3D9;
    record.logicalWidth = kGameFrameWidth;
    record.logicalHeight = kGameFrameHeight;
    record.deviceWidth = kGameFrameWidth;
    record.deviceHeight = kGameFrameHeight;
    record.colourDepth = 32;
    record.audioDeviceKind = static_cast<int>(AudioDeviceKind::Buffers);
    // The record keeps only the pointer, so the rectangle must outlive it; gameMain passes a
    // static one.
    record.windowRect = windowRect;
    return record;
}

bool startGameGraphics(GraphicsStartRecord& record)
{
    setAudioStartHook(&openAudio);
    if (!GEng(&record))
        return false;
    installAudioVideoHooks();
    CMediaLibrary::get().setFactory(&mediaFactory());
    CVideoDevice::get().ToggleBeforeFrame(&GameKeyboard::updateBeforeFrame);
    CVideoDevice::get().ToggleBeforeFrame(&GameShellWindow::applyBeforeFrame);
    return true;
}

RunEnd graphicsStartFailure()
{
    // Meaningful only after startGameGraphics has failed: a video device that exists by then
    // leaves the sound as the cause.
    return CVideoDevice::get().isCreated() ? RunEnd::NoSound : RunEnd::NoGraphics;
}

void setGamePackage(const std::string& packagePath)
{
    SetPackageName(packagePath.c_str());
    SetPackagePassword(defaultPackagePassword().c_str());
}

RunEnd gameMain(std::unique_ptr<GameContext>& game, const GameArguments& arguments, CX11WindowSystem& windows)
{
    static const IntRect kWindowRect{0, 0, kGameFrameWidth, kGameFrameHeight};
    chooseDeskMode(arguments, windows);
    const std::string package = findGamePackage(arguments.dataFolder);
    // The package's index and key are made while the graphics start, off the main thread.
    std::jthread preparing([package] { preparePackage(package, defaultPackagePassword()); });
    GraphicsStartRecord record = gameStartRecord(&kWindowRect);
    // On failure the return still waits for the package thread, as a jthread joins when destroyed.
    if (!startGameGraphics(record))
        return graphicsStartFailure();
    setGamePackage(package);
    startFrameWatch({arguments.frames, arguments.shotsFolder, arguments.frames > 0});

    const WindowHandle window = gameWindow();
    GameShellWindow::get().attach(&windows, window);
    // The shell gets the window object only after that has been given its window system and
    // handle.
    game->shell().setWindow(&GameShellWindow::get());
    placeWindow(windows, window);
    CInstanceRegistry::get().registerInstance(window);
    AudioDevice::get().setMasterVolume(game->shell().values().gameVolume.load());
    if (!game->shell().values().cursor.load())
        setCursorShown(false);
    CJournal::get().count("Game Launches");

    const bool sceneBuilt = mainCycle(*game);

    CJournal::get().count("Game Exits");
    // Has to be asked before game.reset() below; a scene that was not built overrides either
    // answer.
    RunEnd end = game->inactivity().hasEndedRun() ? RunEnd::Inactive : RunEnd::Asked;
    if (!sceneBuilt)
        end = RunEnd::NoMedia;
    CInstanceRegistry::get().unregisterInstance();
    // The shell lets go of the window object first; only then does that object lose its window
    // system, which belongs to the caller.
    game->shell().setWindow(nullptr);
    GameShellWindow::get().attach(nullptr, 0);
    game.reset();
    return end;
}
