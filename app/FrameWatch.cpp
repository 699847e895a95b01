// Counting drawn frames, ending a limited run and taking the screenshots.
#include "app/FrameWatch.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"

#include <cstdio>
#include <filesystem>

namespace {

FrameWatchSettings g_settings;     // main thread
int g_frames = 0;
int g_shots = 0;
bool g_shotPending = false;        // this frame is captured; it is written at the next one
std::int64_t g_nextShotMicros = 0;

void writePendingShot()
{
    CVideoDevice& device = CVideoDevice::get();
    char name[64];
    std::snprintf(name, sizeof name, "torbelle-%03d.png", g_shots++);
    device.saveScreenshot((std::filesystem::path(g_settings.shotsFolder) / name).string());
    device.setFrameCapture(false);
    g_shotPending = false;
}

// After-frame callback: the frame drawn now is captured when a shot is due.
bool watchFrame()
{
    ++g_frames;
    const std::int64_t now = CClock::nowMicros();
    if (g_frames == 1 && g_settings.reportFirstFrame) {
        std::printf("torbelle: first frame drawn %.0f ms after start\n", static_cast<double>(now) / 1000.0);
        std::fflush(stdout);
    }
    if (g_shotPending)
        writePendingShot();
    if (!g_settings.shotsFolder.empty() && now >= g_nextShotMicros) {
        CVideoDevice::get().setFrameCapture(true);
        g_shotPending = true;
        g_nextShotMicros = now + static_cast<std::int64_t>(g_settings.shotSeconds) * 1000000;
    }
    if (g_settings.frameLimit > 0 && g_frames >= g_settings.frameLimit + (g_shotPending ? 1 : 0))
        CEngine::get().setQuit(true);
    return true;
}

} // namespace

void startFrameWatch(const FrameWatchSettings& settings)
{
    g_settings = settings;
    g_frames = 0;
    g_shotPending = false;
    g_nextShotMicros = 0;
    if (!settings.shotsFolder.empty()) {
        std::error_code ignored;   // a folder that cannot be made shows as failed screenshots
        std::filesystem::create_directories(settings.shotsFolder, ignored);
    }
    CVideoDevice::get().ToggleAfterFrame(&watchFrame);
}
