// A real video device and the audio device over the package the build makes, in an empty working
// folder so that only the package answers, for the tests that draw the game's own media.
#pragma once

#include <filesystem>
#include <string>

namespace scenetest {

/// The package the build makes.
std::string builtPackagePath();
/// A folder of that name under the build tree, for screenshots; made when missing.
std::filesystem::path outputFolder(const char* name);

/// The window the scene is shown in; a window smaller than the logical screen shows it scaled.
struct SceneWindow {
    int width = 512, height = 768;
    int logicalWidth = 1024, logicalHeight = 1536;
    bool audio = true;   // the audio device too
};

class PackageScene {
public:
    PackageScene() = default;
    /// Closes what is still open.
    ~PackageScene();
    PackageScene(const PackageScene&) = delete;
    PackageScene& operator=(const PackageScene&) = delete;

    /// Opens the devices and names the package; false (failure() says why) without an X display,
    /// without the package, or when a device does not open. The clock is left as it is.
    bool open(const SceneWindow& window = {});
    /// Closes the devices, forgets the package and goes back to the earlier working folder and
    /// variables path. The caller unloads its media first.
    void close();

    bool isOpen() const { return !m_previousFolder.empty(); }
    const std::string& failure() const { return m_failure; }

private:
    std::string m_failure;
    std::filesystem::path m_previousFolder;
    std::string m_previousVariablesPath;
    std::filesystem::path m_scratch;
};

} // namespace scenetest
