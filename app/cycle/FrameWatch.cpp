// Counting drawn frames, ending a limited run and taking the screenshots of its moments.
#include "app/cycle/FrameWatch.h"

#include "app/cycle/ShotMoments.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

/// The watch's state for the whole run (main thread).
struct FrameWatch {
    FrameWatchSettings settings;
    int frames = 0;
    MainCycle* cycle = nullptr;
    ShotMoments moments;
    std::optional<ShotMoment> pending;   // this frame is captured; it is written at the next one
};
FrameWatch g_watch;

void writePendingShot()
{
    CVideoDevice& device = CVideoDevice::get();
    const std::filesystem::path path = std::filesystem::path(g_watch.settings.shotsFolder) / shotFileName(*g_watch.pending);
    if (device.saveScreenshot(path.string())) {
        std::printf("torbelle: screenshot %s\n", path.c_str());
        std::fflush(stdout);
    }
    device.setFrameCapture(false);
    g_watch.pending.reset();
}

// After-frame callback: the frame drawn now is captured when it shows a moment that is due.
bool watchFrame()
{
    ++g_watch.frames;
    const std::int64_t now = CClock::nowMicros();
    if (g_watch.frames == 1 && g_watch.settings.reportFirstFrame) {
        std::printf("torbelle: first frame drawn %.0f ms after start\n", static_cast<double>(now) / 1000.0);
        std::fflush(stdout);
    }
    if (g_watch.pending)
        writePendingShot();
    if (!g_watch.settings.shotsFolder.empty() && g_watch.cycle)
        if ((g_watch.pending = g_watch.moments.watch(*g_watch.cycle, now)))
            CVideoDevice::get().setFrameCapture(true);
    if (g_watch.settings.frameLimit > 0 && g_watch.frames >= g_watch.settings.frameLimit + (g_watch.pending ? 1 : 0))
        CEngine::get().setQuit(true);
    return true;
}

} // namespace

void startFrameWatch(const FrameWatchSettings& settings)
{
    g_watch = FrameWatch{};
    g_watch.settings = settings;
    if (!settings.shotsFolder.empty()) {
        std::error_code ignored;   // a folder that cannot be made shows as failed screenshots
        std::filesystem::create_directories(settings.shotsFolder, ignored);
    }
    CVideoDevice::get().ToggleAfterFrame(&watchFrame);
}

void watchMainCycle(MainCycle* cycle)
{
    g_watch.cycle = cycle;
}
