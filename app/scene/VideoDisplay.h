// The video display: the image node "Video#Display" that shows the features' clips, driven by
// requests written into its slots.
#pragma once

class CNode2D;
class CVideoClip;

/// Slot 0 holds the display's CVideoClip; slot 1, a locator text, asks for that clip to be
/// opened and played; slot 2, any value but 0, asks for the video to stop.
inline constexpr int kVideoClipSlot = 0;
inline constexpr int kVideoStartSlot = 1;
inline constexpr int kVideoStopSlot = 2;

/// Per-frame function of "Video#Display"; a caller that wrote a request calls it at once, so
/// that the request takes effect in the same frame. Always true.
bool videoDisplayFrame(CNode2D* node);

/// The display's picture takes the clip's frame size (a fresh blank picture) unless it has it.
void fitDisplayToClip(CNode2D& node, const CVideoClip& clip);
/// Copies the clip's new frame into the picture the node has now; false without a new frame.
bool copyClipFrame(CNode2D& node, const CVideoClip& clip);
