// Opening and closing the devices over the built package.
#include "tests/support/PackageScene.h"

#include "audio/AudioDevice.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/PackageSettings.h"

#include <unistd.h>

namespace scenetest {

namespace fs = std::filesystem;

// Sets up process-wide state for a scene test and puts it back. open moves to a scratch folder,
// then starts the video device, the audio device if wanted, and names the package; close undoes
// this. The saved previous folder doubles as the open flag.
std::string builtPackagePath()
{
    return std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";
}

fs::path outputFolder(const char* name)
{
    const fs::path folder = fs::path(TORBELLE_BINARY_DIR) / name;
    std::error_code ignored;   // a folder that cannot be made shows as a failed screenshot
    fs::create_directories(folder, ignored);
    return folder;
}

PackageScene::~PackageScene()
{
    close();
}

// The display and package are checked before anything is changed, so those failures leave nothing
// to undo. A device failure comes later, with isOpen() already true, so close() still restores the
// folder and settings.
bool PackageScene::open(const SceneWindow& window)
{
    if (!CX11Window::isDisplayAvailable()) {
        m_failure = "No X display: run under xvfb-run (scripts/test does)";
        return false;
    }
    if (!fs::exists(builtPackagePath())) {
        m_failure = builtPackagePath() + " is made by the default build";
        return false;
    }
    // The engine names package members relative to its working folder, so it is told of the
    // new one; the log lands there too.
    m_previousFolder = fs::current_path();
    m_previousVariablesPath = CEngine::get().getPlatformVariablesPath();
    // The process id keeps test programs that run at the same time out of each other's folder.
    m_scratch = fs::temp_directory_path() / ("torbelle-scene-" + std::to_string(::getpid()));
    fs::create_directories(m_scratch);
    fs::current_path(m_scratch);
    CEngine::get().refreshWorkingFolder();
    CEngine::get().setPlatformVariablesPath(m_scratch.string());
    CEngine::get().setQuit(false);

    CVideoDevice& device = CVideoDevice::get();
    // One smaller side is enough: the default 512 x 768 window over a 1024 x 1536 screen is
    // scaled.
    const bool scaled = window.width < window.logicalWidth || window.height < window.logicalHeight;
    device.setDeskMode(scaled, window.width, window.height);
    const IntRect rect{0, 0, window.logicalWidth, window.logicalHeight};
    if (!device.Create(kDeviceOpenGL, window.logicalWidth, window.logicalHeight, 32, false, 0, false, false, false, &rect)) {
        m_failure = "The video device did not open";
        return false;
    }
    device.SetLogicalSize(window.logicalWidth, window.logicalHeight);
    device.m_activeLayer = 1;
    if (window.audio && !AudioDevice::get().open(2)) {
        m_failure = "The audio device did not open";
        return false;
    }
    SetPackageName(builtPackagePath().c_str());
    SetPackagePassword(defaultPackagePassword().c_str());
    return true;
}

void PackageScene::close()
{
    // Makes a second call harmless, such as the destructor's after an explicit close().
    if (!isOpen())
        return;
    AudioDevice::get().close();
    CVideoDevice& device = CVideoDevice::get();
    device.setFrameCapture(false);
    device.Close();
    device.setDeskMode(false);
    device.SetLogicalSize(0, 0);
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
    CEngine::get().setQuit(false);
    fs::current_path(m_previousFolder);
    CEngine::get().refreshWorkingFolder();
    CEngine::get().setPlatformVariablesPath(m_previousVariablesPath);
    std::error_code ignored;
    // Runs after the working folder has moved back out of the scratch folder. The error code form
    // keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_scratch, ignored);
    m_previousFolder.clear();
}

} // namespace scenetest
