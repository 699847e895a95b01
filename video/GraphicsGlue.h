// Where sounds and clips meet the graphics: the frame's hooks, and clip frames copied into image
// nodes. Header only, so that the video library itself needs no window; the program that runs
// the graphics includes it.
#pragma once

#include "audio/AudioDevice.h"
#include "audio/CAudio.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/GraphicsHooks.h"
#include "video/CVideoClip.h"
#include "video/DisplayRate.h"
#include "video/FrameCopy.h"

#include <ITexture.h>

namespace avglue {

inline void moveListener(float x, float y, float z) { AudioDevice::get().setListenerPosition(x, y, z); }

inline void soundAction(void* object, SoundAction action)
{
    auto* sound = static_cast<CAudio*>(object);
    switch (action) {
    case SoundAction::Play: sound->play(); break;
    case SoundAction::PlayLooping: sound->playLooping(); break;
    case SoundAction::Stop: sound->stop(); break;
    }
}

inline int displayFramesLastSecond() { return CVideoDevice::get().getFramesLastSecond(); }

} // namespace avglue

/// Joins sounds and clips to the frame: sound animations, the listener that follows the camera
/// (only when the audio device has one) and the display rate that paces MPEG clips. Call after
/// the audio device is open.
inline void installAudioVideoHooks()
{
    setSoundActionHook(&avglue::soundAction);
    setListenerHook(AudioDevice::get().hasListener() ? &avglue::moveListener : nullptr);
    setDisplayRateQuery(&avglue::displayFramesLastSecond);
}

/// Copies the clip's new frame into the node's picture (a whole picture, not a part of a
/// sheet), holding the node busy so that no painter uses it meanwhile. The part of the frame
/// that fits the picture is copied; false when there is no new frame or no picture.
inline bool copyFrameToNode(const CVideoClip& clip, CNode2D& node)
{
    if (clip.FramePixels() == nullptr || !node.hasPicture())
        return false;
    const auto size = node.getTexture()->getSize();
    node.setPainterBusy(true);
    int pitch = 0;
    std::uint32_t* pixels = node.Lock(&pitch);
    bool copied = false;
    if (pixels != nullptr) {
        const FrameTarget target{ reinterpret_cast<std::uint8_t*>(pixels), pitch, static_cast<std::int32_t>(size.Width),
                                  static_cast<std::int32_t>(size.Height) };
        copied = copyFrame(clip, target);
        node.Unlock();
    }
    node.setPainterBusy(false);
    return copied;
}
