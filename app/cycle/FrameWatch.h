// The run's watch over its drawn frames: the time to the first one, an optional frame limit
// and optional screenshots of the moments worth keeping, as the command line asks.
#pragma once

#include <string>

class MainCycle;

struct FrameWatchSettings {
    int frameLimit = 0;              // above 0: the quit flag is set once that many frames are drawn
    std::string shotsFolder;         // non-empty: one screenshot of each moment (ShotMoments) goes here
    bool reportFirstFrame = false;   // print the time from the process's start to the first frame
};

/// Installs the watch as an after-frame callback of the video device.
void startFrameWatch(const FrameWatchSettings& settings);
/// The main cycle whose half and play state choose the screenshots; null while none runs.
void watchMainCycle(MainCycle* cycle);
