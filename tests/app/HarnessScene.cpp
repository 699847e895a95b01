// The game's own pictures for a headless play harness.
#include "tests/app/HarnessScene.h"

#include "graphics/CInputs.h"
#include "graphics/CVideoDevice.h"
#include "tests/app/PlayHarness.h"

namespace playtest {

// Opens the package scene, loads the rows into the shared media library and draws them around each
// harness frame; on destruction the rows are unloaded before the factory is detached and the
// devices close.
HarnessScene::~HarnessScene()
{
    if (m_loaded)
        CMediaLibrary::get().UnloadAll();
    CMediaLibrary::get().setFactory(nullptr);
    m_scene.close();
}

bool HarnessScene::open()
{
    if (!m_scene.open()) {
        m_failure = m_scene.failure();
        return false;
    }
    CVideoDevice::get().setFrameCapture(true);
    CMediaLibrary::get().setFactory(&m_factory);
    m_loaded = CMediaLibrary::get().Load(m_rows.data(), false) > 0;
    if (!m_loaded)
        m_failure = "No media row loaded from the package";
    return m_loaded;
}

bool HarnessScene::frame(PlayHarness& harness)
{
    CVideoDevice& device = CVideoDevice::get();
    if (!device.BeginFrame())
        return false;
    harness.frame();
    const bool drawn = device.RenderFrame();
    // Cleared after the harness has run, so its step still sees the edges; when BeginFrame() fails
    // they stay for the next call.
    CInputs::get().ClearEdges();
    return drawn;
}

} // namespace playtest
