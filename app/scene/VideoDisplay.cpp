// Starting, stopping and copying the video display's clip. The clip and the picture are read
// from the node at every use: another owner of the display (the Torbelle board) may have given
// it a new picture since, and the old one is gone then.
#include "app/scene/VideoDisplay.h"

#include "graphics/CNode2D.h"
#include "media/PackageSettings.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "video/CVideoClip.h"
#include "video/FrameCopy.h"

#include <cstdint>
#include <utility>

namespace {

CVideoClip* clipOf(const CNode2D& node)
{
    return reinterpret_cast<CVideoClip*>(node.GetSlot(kVideoClipSlot));
}

void startClip(CNode2D& node, CVideoClip* clip, const char* locator)
{
    node.SetSlot(kVideoStartSlot, 0);
    node.m_visible = true;
    if (clip) {
        if (clip->Open(locator, true, GetPackagePassword()))
            fitDisplayToClip(node, *clip);
        clip->Stop();
        clip->Play();
    }
    showNode(findImage("GamePlayTitle"), false);
}

void stopClip(CNode2D& node, CVideoClip* clip)
{
    node.SetSlot(kVideoStopSlot, 0);
    if (clip) {
        clip->Stop();
        clip->Seek(0);   // an AVI shows its first frame again; an MPEG clip ignores it
    }
    node.m_visible = false;
}

} // namespace

bool videoDisplayFrame(CNode2D* node)
{
    if (!node)
        return true;
    CVideoClip* clip = clipOf(*node);
    if (const auto locator = reinterpret_cast<const char*>(node->GetSlot(kVideoStartSlot)))
        startClip(*node, clip, locator);
    else if (node->GetSlot(kVideoStopSlot) != 0)
        stopClip(*node, clip);
    if (clip) {
        copyClipFrame(*node, *clip);
        clip->Step();
    }
    return true;
}

void fitDisplayToClip(CNode2D& node, const CVideoClip& clip)
{
    int width = node.m_pictureWidth, height = node.m_pictureHeight;
    if (node.m_rotation != 0.0f)
        std::swap(width, height);
    if (width == clip.getWidth() && height == clip.getHeight())
        return;
    const IntRect blank{0, 0, clip.getWidth(), clip.getHeight()};
    node.SetImage(nullptr, nullptr, &blank);
}

bool copyClipFrame(CNode2D& node, const CVideoClip& clip)
{
    if (!clip.hasNewFrame())
        return false;
    int pitch = 0;
    bool copied = false;
    if (std::uint32_t* pixels = node.Lock(&pitch)) {
        const FrameTarget target{reinterpret_cast<std::uint8_t*>(pixels), pitch, node.m_pictureWidth, node.m_pictureHeight};
        copied = copyFrame(clip, target);
    }
    node.Unlock();
    return copied;
}
