// The graphics start's option rules on the start record (no device is made here).
#include "graphics/GEng.h"

#include "graphics/CVideoDevice.h"
#include "settings/CUserOptions.h"

#include <gtest/gtest.h>

// Feeds option text and command-line arguments to applyStartOptions and applyDeskModeArgument,
// then compares the start record, the returned automaticKind and the desk mode with what each row
// expects. The options sit in the CUserOptions singleton and desk mode in the CVideoDevice
// singleton, so the tests reset that shared state before a case and again at the end.
TEST(GEngOptionsTest, FileOptionsOnTheStartRecord)
{
    struct Case { const char* file; bool fullScreenBefore; int depthBefore; bool fullScreen; int depth; };
    const Case cases[] = {
        {"[fullscreen]=[YES]\n", false, 0, true, 32},
        {"[fullscreen]=[y]\n", false, 0, true, 32},        // the value over its own length
        {"[fullscreen]=[no]\n", true, 0, true, 32},        // nothing turns it off here
        {"[fullscreen]=[maybe]\n", false, 0, false, 32},
        {"[bpp]=[24]\n", false, 16, false, 16},            // other values keep a set depth
        {"[bpp]=[24]\n", false, 0, false, 32},
        {"[bpp]=[16]\n", false, 32, false, 16},
        {"", false, 0, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each row starts from reset options, so a [fullscreen] line from an earlier row has no
        // part in a [bpp] row.
        CUserOptions::get().reset();
        CUserOptions::get().loadFromBytes(c.file, "");
        GraphicsStartRecord record;
        record.deviceKind = kDeviceOpenGL;
        record.fullScreen = c.fullScreenBefore;
        // A marker value: it must turn to 0 where full screen ends up on and still be 7 where it
        // does not.
        record.reserved = 7;
        record.colourDepth = c.depthBefore;
        applyStartOptions(record);
        EXPECT_EQ(record.fullScreen, c.fullScreen);
        EXPECT_EQ(record.colourDepth, c.depth);
        EXPECT_EQ(record.reserved, c.fullScreen ? 0 : 7);   // cleared with full screen
    }
    CUserOptions::get().reset();
}

TEST(GEngOptionsTest, AutomaticKindOnlyFromTheRecord)
{
    CUserOptions::get().reset();
    CUserOptions::get().loadFromBytes("", "");
    GraphicsStartRecord record;
    record.deviceKind = kDeviceAutomatic;
    EXPECT_TRUE(applyStartOptions(record).automaticKind);
    // The same empty options now give the other answer, so the flag follows the record's kind.
    record.deviceKind = kDeviceOpenGL;
    EXPECT_FALSE(applyStartOptions(record).automaticKind);
    CUserOptions::get().reset();
}

TEST(GEngOptionsTest, DeskModeSwitch)
{
    struct Case { const char* arg; bool taken; };
    const Case cases[] = {
        {"-desk", true}, {"-desk=512x768", true}, {"-desk=512", false}, {"-desktop", false}, {"-port=6669", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg ? c.arg : "(none)");
        // Without this, the mode left on by "-desk" would make the rejected "-desk=512" look
        // taken.
        CVideoDevice::get().setDeskMode(false);
        EXPECT_EQ(applyDeskModeArgument(c.arg), c.taken);
        EXPECT_EQ(CVideoDevice::get().isDeskMode(), c.taken);
    }
    CVideoDevice::get().setDeskMode(false);
}
