// Loose-file lookup: names written for a case-blind file system with "\" between folders.
#include "media/DiskPath.h"

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

// Puts two files into a temporary folder and asks for them in other letter case and with
// backslashes between folders. The lookup must give back the path as spelled on disk, and an empty
// string for a folder, a missing file or an empty name.
TEST(DiskPathTest, FindsFilesAsWindowsNamedThem)
{
    TempFolder folder;
    writeTestFile(folder / "Buttons/Button_Hold_ON.tga", "hold");
    writeTestFile(folder / "TexPack.tid", "index");
    struct Case { std::string asked; std::string found; };
    const Case cases[] = {
        { folder / "Buttons/Button_Hold_ON.tga",  folder / "Buttons/Button_Hold_ON.tga" },
        { folder / "Buttons\\Button_Hold_ON.tga", folder / "Buttons/Button_Hold_ON.tga" },
        { folder / "buttons\\button_hold_on.TGA", folder / "Buttons/Button_Hold_ON.tga" },
        { folder / "Texpack.tid",                 folder / "TexPack.tid" },
        { folder / "Buttons",                     "" },    // a folder is not a file
        { folder / "Buttons/Missing.tga",         "" },
        { "",                                     "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(findDiskFile(c.asked), c.found);
    }
    // Reading takes the same loose spelling, so the bytes come back although no folder on disk is
    // called BUTTONS.
    MediaBytes bytes;
    ASSERT_TRUE(readDiskFile(folder / "BUTTONS\\BUTTON_HOLD_ON.TGA", bytes));
    EXPECT_EQ(textOf(bytes), "hold");
}
