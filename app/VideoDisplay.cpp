// Starting, stopping and copying the video display's clip.
#include "app/VideoDisplay.h"

#include "graphics/CNode2D.h"
#include "media/PackageSettings.h"
#include "presentation/SceneLookup.h"
#include "video/CVideoClip.h"
#include "video/FrameCopy.h"

#include <irrlicht/ITexture.h>

#include <utility>

namespace {

// Kept for the whole run (main thread): the clip from slot 0, and the display's texture from
// the last start.
CVideoClip* g_clip = nullptr;
irr::video::ITexture* g_texture = nullptr;

// Clearing the start slot makes the request a one-shot: left set, it would reopen the clip on
// every frame. The locator must therefore be read from the slot before this call, as
// videoDisplayFrame does.
void startClip(CNode2D& node, const char* locator)
{
    node.m_visible = true;
    if (g_clip)
        g_clip->Open(locator, true, GetPackagePassword());
    node.SetSlot(kVideoStartSlot, 0);
    if (g_clip && g_clip->isOpen()) {
        int width = node.m_pictureWidth, height = node.m_pictureHeight;
        // The clip is measured against the picture as it lies unrotated, so for any rotation but 0
        // a 300 x 400 picture counts as 400 x 300.
        if (node.m_rotation != 0.0f)
            std::swap(width, height);
        if (width != g_clip->getWidth() || height != g_clip->getHeight()) {
            const IntRect blank{0, 0, g_clip->getWidth(), g_clip->getHeight()};
            node.SetImage(nullptr, nullptr, &blank);
        }
    }
    // Taken after the possible SetImage, so that copyNewFrame writes to the texture the node has
    // now.
    g_texture = node.getTexture();
    if (g_clip) {
        g_clip->Stop();
        g_clip->Play();
    }
    if (CNode2D* title = findImage("GamePlayTitle"))
        title->m_visible = false;
}

void stopClip(CNode2D& node)
{
    node.SetSlot(kVideoStopSlot, 0);
    if (g_clip) {
        g_clip->Stop();
        g_clip->Seek(0);   // an AVI shows its first frame again; an MPEG clip ignores it
    }
    node.m_visible = false;
}

void copyNewFrame()
{
    // g_texture stays null until the first start, so nothing is copied before then.
    if (!g_clip || !g_clip->hasNewFrame() || !g_texture)
        return;
    void* pixels = g_texture->lock();
    if (!pixels)
        return;
    const irr::core::dimension2du size = g_texture->getSize();
    // Rows lie getPitch() bytes apart, which can be more than the pixels of one row fill.
    const FrameTarget target{static_cast<std::uint8_t*>(pixels), static_cast<std::int32_t>(g_texture->getPitch()),
                             static_cast<std::int32_t>(size.Width), static_cast<std::int32_t>(size.Height)};
    copyFrame(*g_clip, target);
    g_texture->unlock();
}

} // namespace

// When both slots are set, the start goes first and the stop stays pending until the next frame. A
// null node only skips the requests; a clip already found is still copied and stepped.
bool videoDisplayFrame(CNode2D* node)
{
    if (node && !g_clip)
        g_clip = reinterpret_cast<CVideoClip*>(node->GetSlot(kVideoClipSlot));
    if (node) {
        if (const auto locator = reinterpret_cast<const char*>(node->GetSlot(kVideoStartSlot)))
            startClip(*node, locator);
        else if (node->GetSlot(kVideoStopSlot) != 0)
            stopClip(*node);
    }
    // Copying comes before Step, so a frame that Step readies reaches the texture at the next
    // call.
    copyNewFrame();
    if (g_clip)
        g_clip->Step();
    return true;
}
