// The built package's media loaded on an open, unpaced video device on the manual clock, for the
// frame benchmarks that draw the game's own pictures.
#pragma once

#include "engine/CClock.h"
#include "graphics/CGraphicsMediaFactory.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "tests/support/PackageScene.h"

#include <string>
#include <utility>
#include <vector>

namespace benchscene {

class LoadedPackage {
public:
    LoadedPackage() = default;
    /// Unloads the media and closes the devices.
    ~LoadedPackage()
    {
        if (!m_scene.isOpen())
            return;
        CMediaLibrary::get().UnloadAll();
        CMediaLibrary::get().setFactory(nullptr);
        m_scene.close();
        CClock::setManual(false);
    }
    LoadedPackage(const LoadedPackage&) = delete;
    LoadedPackage& operator=(const LoadedPackage&) = delete;

    /// Opens the devices in that window (pacing off, the clock manual) and loads the rows; false
    /// (failure() says why) when the scene does not open.
    bool open(const scenetest::SceneWindow& window, std::vector<MediaDescription> rows)
    {
        if (!m_scene.open(window))
            return false;
        CVideoDevice::get().setPacing(false);
        CClock::setManual(true);
        m_rows = std::move(rows);
        CMediaLibrary::get().setFactory(&m_factory);
        CMediaLibrary::get().Load(m_rows.data(), false);
        return true;
    }
    const std::string& failure() const { return m_scene.failure(); }

private:
    scenetest::PackageScene m_scene;
    CGraphicsMediaFactory m_factory;
    std::vector<MediaDescription> m_rows;   // the library points into them
};

} // namespace benchscene
