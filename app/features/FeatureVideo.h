// The features' requests to the video display "Video#Display": a clip to play, a stop, and
// whether the clip has played out. Each request takes effect at once, in the frame it is made.
#pragma once

#include <map>
#include <string>

class CNode2D;
class CVideoClip;

/// For a run without a scene: how many game frames each clip plays for, by locator, so that a
/// wait on a clip takes as long as the clip itself would.
using ClipFrames = std::map<std::string, int>;

/// Opens the clip on the display and plays it from its first frame (the display shows).
void playOnDisplay(CNode2D* display, const char* locator);
/// Stops the display's clip and hides the display.
void stopDisplay(CNode2D* display);
/// The display's clip; null without a display.
CVideoClip* displayClip(const CNode2D* display);
/// The display's clip has played to its end. A missing display, or a clip that could not be
/// opened, counts as finished, so no feature waits on a video that is not there.
bool isDisplayFinished(const CNode2D* display);

/// Installs the clip lengths a run without a display plays its clips for (null: none). Without
/// them, or for a clip they do not name, a missing display finishes at once.
void setHeadlessClipFrames(const ClipFrames* frames);
/// The installed length of that clip in game frames; 0 when none is known.
int headlessClipFrames(const char* locator);
