// Where the game's window goes on the monitors, the desk window for small screens, and the
// platform words of the program.
#include "app/start/CX11WindowSystem.h"
#include "app/start/EngineStart.h"
#include "app/start/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

// The window is 1536 high, so with a display directly above the main one its top goes half that,
// 768, above the main display's top. With the main display at y 1080 that gives 1080 - 768 = 312.
// Without a display directly above, the window starts at the main display's own corner.
TEST(WindowPlacementTest, LowerHalfOnTheMainDisplayUpperHalfOnTheOneAbove)
{
    struct Case {
        const char* what;
        std::vector<MonitorRect> monitors;
        WindowPosition expected;
    };
    const Case cases[] = {
        {"the cabinet: top box above the main screen", {{0, 0, 1024, 768, false}, {0, 768, 1024, 768, true}}, {0, 0}},
        {"main screen first, top box above it", {{0, 768, 1024, 768, true}, {0, 0, 1024, 768, false}}, {0, 0}},
        {"a taller display above", {{0, 0, 1920, 1080, false}, {0, 1080, 1024, 768, true}}, {0, 312}},
        {"one screen holding the whole window", {{0, 0, 1280, 1600, true}}, {0, 0}},
        {"side by side: nothing above", {{0, 0, 1024, 768, true}, {1024, 0, 1024, 768, false}}, {0, 0}},
        {"no primary: the first is the main one", {{200, 100, 1280, 1600, false}}, {200, 100}},
        {"a display above but off to the side", {{2000, 0, 1024, 768, false}, {0, 768, 1024, 768, true}}, {0, 768}},
        {"no monitors", {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeGameWindow(c.monitors, 1536), c.expected);
    }
}

// A result that tests false means no desk window applies: either the frame fits in both directions
// or there is no screen.
TEST(WindowPlacementTest, ASmallScreenGetsTheLargestDeskWindowThatFits)
{
    EXPECT_FALSE(deskSizeForScreen(1280, 1600, 1024, 1536));
    EXPECT_FALSE(deskSizeForScreen(1024, 1536, 1024, 1536)) << "the whole frame fits";
    // The height leaves 64 pixels of the screen free, 1080 - 64 = 1016, and the width follows the
    // frame's 2:3 shape, cut to a whole number: 1016 * 1024 / 1536 = 677.
    EXPECT_EQ(deskSizeForScreen(1920, 1080, 1024, 1536), (DeskSize{677, 1016}));
    EXPECT_EQ(deskSizeForScreen(1366, 768, 1024, 1536), (DeskSize{469, 704}));
    EXPECT_EQ(deskSizeForScreen(1024, 1400, 1024, 1536), (DeskSize{890, 1336}));
    // No margin is taken from the width: all 400 pixels are used, and the height becomes 400 *
    // 1536 / 1024 = 600.
    EXPECT_EQ(deskSizeForScreen(400, 1600, 1024, 1536), (DeskSize{400, 600})) << "narrow screens limit the width";
    EXPECT_FALSE(deskSizeForScreen(0, 0, 1024, 1536)) << "no screen, nothing to fit";
}

TEST(WindowPlacementTest, DisplayNamesCompareWithoutTheirScreen)
{
    EXPECT_EQ(displayWithoutScreen(":1.0"), ":1");
    EXPECT_EQ(displayWithoutScreen(":1"), ":1");
    EXPECT_EQ(displayWithoutScreen("localhost:10.2"), "localhost:10");
    // Guards against comparing by prefix, since ":1" begins ":10".
    EXPECT_NE(displayWithoutScreen(":10"), displayWithoutScreen(":1"));
}

TEST(EngineStartTest, ForcedProtocolWordsMapToTheirCodes)
{
    struct Case {
        const char* word;
        int code;
    };
    // Case is ignored but the whole word must match, so "opens" gives 0, as do empty and null
    // words.
    const Case cases[] = {{"open", 3}, {"OPEN", 3}, {"itbox", 1}, {"ItBox", 1}, {"gamestec", 2},
                          {"GamesNet", 2}, {"opens", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(null)");
        EXPECT_EQ(protocolCodeOf(c.word), c.code);
    }
}
