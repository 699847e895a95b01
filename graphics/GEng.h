// The graphics start: user options applied to the game's start record, then the video device,
// the audio device, the operator's game-setting lists and the cursor.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <cstdint>

/// Filled by the game; fields in the order the game fills them.
struct GraphicsStartRecord {
    std::int32_t deviceKind = 0;       // DeviceKind; 10 chooses automatically
    std::int32_t logicalWidth = 0;     // 0: the device width
    std::int32_t logicalHeight = 0;
    std::int32_t deviceWidth = 0;
    std::int32_t deviceHeight = 0;
    std::int32_t colourDepth = 0;      // 0 means 32
    std::int32_t frameRate = 0;        // 0 keeps 25
    bool fullScreen = false;
    std::int32_t reserved = 0;
    std::int32_t audioDeviceKind = 0;  // 1 to 3 start that audio device
    bool consoleReport = false;
    bool physics = false;
    bool stencil = false;
    bool antiAlias = false;
    bool spare = false;
    bool noMipMaps = false;
    bool noWindowSetup = false;
    const IntRect* windowRect = nullptr;
};

/// Starts the audio device of kind 1 to 3; installed by the audio subsystem.
using AudioStartHook = bool (*)(int kind);
void setAudioStartHook(AudioStartHook hook);

/// Where the options "1" and "2" .. "bpp" leave the record (kind 10 stays automatic only while
/// no "1" option gave a kind).
struct StartChoice {
    bool automaticKind = false;
};
/// Applies the user options in their order to the record (no device is made).
StartChoice applyStartOptions(GraphicsStartRecord& record);

/// The graphics start; false (and "Failed to create game environment!") when any step failed.
bool GEng(GraphicsStartRecord* record);

/// The desk-mode switch of the command line: "-desk" (a window 900 pixels high) or
/// "-desk=WIDTHxHEIGHT". True when arg is that switch; the video device is set up for it.
bool applyDeskModeArgument(const char* arg);

/// Hides the cursor (count below 0) or shows it (count at or above 0).
void setCursorShown(bool shown);
