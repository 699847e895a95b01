// The graphics start: options, device creation with the automatic fall-back, audio, the
// operator's game-setting lists and the cursor.
#include "graphics/GEng.h"

#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"
#include "log/ErrorLog.h"
#include "settings/CGameSettings.h"
#include "settings/CUserOptions.h"

#include <irrlicht/irrlicht.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Merges the game's start record with the user's options and brings up video, audio, settings and
// cursor from the result. GEng works on a copy of the record, which applyStartOptions rewrites
// before any device is made, so options win over what the game filled in. A failed device or audio
// step is logged and remembered rather than ending the start, and the later steps still run. The
// audio hook has to be installed before GEng runs if the record asks for audio. The cursor helpers
// share one show count with setCursorShown.
std::atomic<AudioStartHook> g_audioStart{nullptr};
// Rests at 0 (shown) or -1 (hidden), because the loops in setCursorShown stop as soon as the sign
// is right; repeated calls do not pile up.
int g_cursorCount = 0;   // our own show count over the engine's cursor control

struct DeviceSize {
    int option;
    int width, height;
};
constexpr std::array<DeviceSize, 8> kDeviceSizes{{
    {1, 160, 120}, {2, 320, 240}, {3, 640, 480}, {4, 800, 600},
    {5, 1024, 768}, {6, 1280, 768}, {7, 1280, 1024}, {8, 1650, 1050},
}};

const std::string* option(const char* key) { return CUserOptions::get().lookup(key, CUserOptions::kFile); }

bool numberOption(const char* key, long& value)
{
    const std::string* text = option(key);
    if (text == nullptr)
        return false;
    // Text without leading digits gives 0 and still counts as found.
    value = std::strtol(text->c_str(), nullptr, 10);
    return true;
}

/// A built-in option: one raw byte.
bool byteOption(const char* key, long& value)
{
    const std::string* bytes = CUserOptions::get().lookup(key, CUserOptions::kBuiltIn);
    if (bytes == nullptr || bytes->empty())
        return false;
    value = static_cast<unsigned char>((*bytes)[0]);
    return true;
}

/// The value equals the word's first characters over the value's own length.
bool matchesWord(const std::string& value, const char* word)
{
    // An abbreviation matches but a longer word does not: "y" matches "yes", "yess" does not. An
    // empty value is refused first, since comparing zero characters would match every word.
    return !value.empty() && value.size() <= std::strlen(word) && strncasecmp(value.c_str(), word, value.size()) == 0;
}

bool matchesAny(const std::string& value, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (matchesWord(value, word))
            return true;
    return false;
}

void applyCursor(const GraphicsStartRecord& record)
{
    long show = 0;
    // Either SHOWCURSOR equal to 1 or full screen asks for hiding. When the option is missing,
    // show stays 0.
    const bool hideAsked = (numberOption("SHOWCURSOR", show) && show == 1) || record.fullScreen;
    long platform = 0;
    // A missing option leaves platform at 0, and then a request to hide changes nothing.
    byteOption("11", platform);
    if (!hideAsked)
        setCursorShown(true);
    else if (platform >= 1 && platform <= 6)
        setCursorShown(false);
}

} // namespace

void setAudioStartHook(AudioStartHook hook) { g_audioStart.store(hook); }

void setCursorShown(bool shown)
{
    if (shown) {
        while (g_cursorCount < 0)
            ++g_cursorCount;
    } else {
        while (g_cursorCount >= 0)
            --g_cursorCount;
    }
    if (irr::IrrlichtDevice* device = CVideoDevice::get().getIrrDevice())
        device->getCursorControl()->setVisible(g_cursorCount >= 0);
}

bool applyDeskModeArgument(const char* arg)
{
    if (arg == nullptr || std::strncmp(arg, "-desk", 5) != 0)
        return false;
    int width = 0, height = 0;
    // "-desk=1280x720" gives 1280 and 720. A missing or non-positive number refuses the whole
    // switch, and so does other text after "-desk", such as "-desktop". Plain "-desk" passes 0 for
    // both sizes.
    if (arg[5] == '=') {
        if (std::sscanf(arg + 6, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
            return false;
    } else if (arg[5] != '\0') {
        return false;
    }
    CVideoDevice::get().setDeskMode(true, width, height);
    return true;
}

StartChoice applyStartOptions(GraphicsStartRecord& record)
{
    StartChoice choice;
    choice.automaticKind = record.deviceKind == kDeviceAutomatic;
    long value = 0;
    // A value of 0 counts as not given and keeps the game's kind.
    if (byteOption("1", value) && value != 0) {
        record.deviceKind = static_cast<std::int32_t>(value);
        choice.automaticKind = false;
    }
    // Value 5 gives 1024 by 768; a value that is not in the table leaves the size alone.
    if (byteOption("2", value))
        for (const DeviceSize& size : kDeviceSizes)
            if (size.option == value) {
                record.deviceWidth = size.width;
                record.deviceHeight = size.height;
            }
    // This option can only switch full screen on. The words for off are tested first because
    // abbreviations may fit both lists: "o" matches "off" and "on", and counts as off.
    if (!record.fullScreen)
        if (const std::string* text = option("fullscreen"))
            if (!matchesAny(*text, {"0", "no", "zero", "nil", "off"}) && matchesAny(*text, {"1", "yes", "on"}))
                record.fullScreen = true;
    // Runs after the text option and overrides it both ways: 1 switches full screen on, any other
    // value except 0 switches it off.
    if (byteOption("4", value) && value != 0)
        record.fullScreen = value == 1;
    if (record.fullScreen)
        record.reserved = 0;
    if (byteOption("3", value)) {
        if (value == 1) record.colourDepth = 32;
        else if (value == 2) record.colourDepth = 16;
    }
    // The text option comes last, so it beats option "3"; the default of 32 applies only when
    // nothing has set a depth.
    const std::string* bpp = option("bpp");
    if (bpp && *bpp == "16")
        record.colourDepth = 16;
    else if (bpp && *bpp == "32")
        record.colourDepth = 32;
    else if (record.colourDepth == 0)
        record.colourDepth = 32;
    return choice;
}

bool GEng(GraphicsStartRecord* record)
{
    if (record == nullptr) {
        logError("GEng", "Invalid parameters (null)");
        return false;
    }
    record->consoleReport = false;
    record->spare = false;
    GraphicsStartRecord start = *record;
    const StartChoice choice = applyStartOptions(start);
    CVideoDevice& device = CVideoDevice::get();
    if (start.frameRate != 0)
        device.setFrameRate(start.frameRate);
    device.physics().m_enabled = start.physics;

    bool ok = true;
    const bool windowSetup = !start.noWindowSetup;
    auto create = [&](int kind, bool setUpWindow, const IntRect* windowRect) {
        return device.Create(kind, start.deviceWidth, start.deviceHeight, start.colourDepth, start.fullScreen,
                             start.reserved, start.antiAlias, start.stencil, setUpWindow, windowRect);
    };
    bool created = false;
    if (choice.automaticKind) {
        // A failed first try must not end the run when the fall-back works.
        const bool quitting = CEngine::get().isQuitting();
        // The second kind is tried only when the first fails. It always sets the window up, and
        // neither automatic try uses the record's window rectangle.
        created = create(kDeviceEngineFirst, windowSetup, nullptr) || create(kDeviceDirectDrawNewest, true, nullptr);
        // A quit that was already pending before the tries is kept.
        if (created && !quitting)
            CEngine::get().setQuit(false);
    } else {
        created = create(start.deviceKind, windowSetup, start.windowRect);
    }
    if (!created) {
        logError("GEng", "Failed to create video device (%d)", start.deviceKind);
        ok = false;
    } else if (device.getDriver()) {
        // Set before the game loads its textures, because Irrlicht applies the flag to textures
        // created from then on.
        device.getDriver()->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, !start.noMipMaps);
    }
    if (!device.isEngineKind())
        device.physics().m_enabled = false;
    // Both logical sizes must be given; 1024 by 0 falls back to the device size on both axes.
    const bool logicalGiven = start.logicalWidth != 0 && start.logicalHeight != 0;
    device.SetLogicalSize(logicalGiven ? start.logicalWidth : start.deviceWidth, logicalGiven ? start.logicalHeight : start.deviceHeight);

    if (start.audioDeviceKind >= 1 && start.audioDeviceKind <= 3) {
        AudioStartHook hook = g_audioStart.load();
        // A missing hook counts as a failed audio start. Kinds outside 1 to 3 skip audio without
        // an error.
        if (hook == nullptr || !hook(start.audioDeviceKind)) {
            logError("GEng", "Failed to create audio device (%d)", start.audioDeviceKind);
            ok = false;
        }
    }
    CGameSettings::get().applyUserOptions();
    applyCursor(start);
    if (!ok) {
        logError("GEng", "Failed to create game environment!");
        return false;
    }
    return true;
}
