// Requests to the video display through its slots.
#include "app/features/FeatureVideo.h"

#include "app/scene/VideoDisplay.h"
#include "engine/DeadlineTimer.h"
#include "graphics/CNode2D.h"
#include "video/CVideoClip.h"

#include <cstdint>

namespace {

constexpr float kGameFrameSeconds = 0.04f;

// Without a display, the clip "plays" on a timer of its length: the one clip the display shows.
const ClipFrames* g_headlessFrames = nullptr;
DeadlineTimer g_headlessClip;
bool g_headlessPlaying = false;

} // namespace

void playOnDisplay(CNode2D* display, const char* locator)
{
    if (!display) {
        const int frames = headlessClipFrames(locator);
        g_headlessPlaying = frames > 0;
        // Finished in the step `frames` frames on: half a frame short of that, so rounding
        // cannot move the end by a frame either way.
        g_headlessClip.start(kGameFrameSeconds * (static_cast<float>(frames) - 0.5f));
        return;
    }
    display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>(locator));
    videoDisplayFrame(display);
}

void stopDisplay(CNode2D* display)
{
    if (!display) {
        g_headlessPlaying = false;
        return;
    }
    display->SetSlot(kVideoStopSlot, 1);
    videoDisplayFrame(display);
}

CVideoClip* displayClip(const CNode2D* display)
{
    return display ? reinterpret_cast<CVideoClip*>(display->GetSlot(kVideoClipSlot)) : nullptr;
}

bool isDisplayFinished(const CNode2D* display)
{
    if (!display)
        return !g_headlessPlaying || g_headlessClip.expired();
    const CVideoClip* clip = displayClip(display);
    return !clip || clip->isFinished();
}

void setHeadlessClipFrames(const ClipFrames* frames)
{
    g_headlessFrames = frames;
    g_headlessPlaying = false;
}

int headlessClipFrames(const char* locator)
{
    if (!g_headlessFrames || !locator)
        return 0;
    const auto found = g_headlessFrames->find(locator);
    return found == g_headlessFrames->end() ? 0 : found->second;
}
