// The game's own pictures for a headless play harness: the devices open over the built package,
// the media rows a test names loaded and drawn with every frame of the harness.
#pragma once

#include "graphics/CGraphicsMediaFactory.h"
#include "media/CMediaLibrary.h"
#include "tests/support/PackageScene.h"
#include "video/CSoundVideoFactory.h"

#include <string>
#include <vector>

namespace playtest {

class PlayHarness;

class HarnessScene {
public:
    explicit HarnessScene(std::vector<MediaDescription> rows) : m_rows(std::move(rows)) {}
    /// Unloads the rows and closes the devices.
    ~HarnessScene();
    HarnessScene(const HarnessScene&) = delete;
    HarnessScene& operator=(const HarnessScene&) = delete;

    /// Opens the devices with frame capture on and loads the rows; false (failure() says why)
    /// without the package, or when no row loads.
    bool open();
    const std::string& failure() const { return m_failure; }

    /// One frame of the main cycle: begin, the harness's frame, draw, clear the input edges;
    /// false when the device fails.
    static bool frame(PlayHarness& harness);

private:
    std::vector<MediaDescription> m_rows;   // the library points into them while they are loaded
    scenetest::PackageScene m_scene;
    CSoundVideoFactory m_soundsAndVideos;
    CGraphicsMediaFactory m_factory{ &m_soundsAndVideos };
    bool m_loaded = false;
    std::string m_failure;
};

} // namespace playtest
