// Requests to the video display through its slots.
#include "app/features/FeatureVideo.h"

#include "app/scene/VideoDisplay.h"
#include "graphics/CNode2D.h"
#include "video/CVideoClip.h"

#include <cstdint>

void playOnDisplay(CNode2D* display, const char* locator)
{
    if (!display)
        return;
    display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>(locator));
    videoDisplayFrame(display);
}

void stopDisplay(CNode2D* display)
{
    if (!display)
        return;
    display->SetSlot(kVideoStopSlot, 1);
    videoDisplayFrame(display);
}

CVideoClip* displayClip(const CNode2D* display)
{
    return display ? reinterpret_cast<CVideoClip*>(display->GetSlot(kVideoClipSlot)) : nullptr;
}

bool isDisplayFinished(const CNode2D* display)
{
    const CVideoClip* clip = displayClip(display);
    return !clip || clip->isFinished();
}
