// Zip members with the traditional password, in archives made by Debian's zip.
#include "media/ZipPackage.h"

#include "MediaTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Packs two small files with the system's zip program under a password, then reads them back
// through ReadZipMember. Each row pairs a member name and password with the expected result,
// covering case, a name prefix, bad passwords and absent members. An archive that doesn't exist
// must also give false.
TEST(ZipPackageTest, ReadsMembersOfPasswordZip)
{
    TempFolder folder;
    writeTestFile(folder / "in/Buttons/Hold.tga", std::string(3000, 'h'));
    writeTestFile(folder / "in/Start.wav", "RIFF start");
    // The / operator binds tighter than +, so each path is joined before it enters the command.
    // Changing into the folder first keeps the stored names relative, as in Buttons/Hold.tga.
    const std::string command = "cd '" + folder / "in" + "' && zip -q -r -P 'zip secret' '" + folder / "media.zip"
                              + "' Buttons Start.wav";
    ASSERT_EQ(std::system(command.c_str()), 0);

    struct Case { const char* member; const char* password; bool found; std::string contents; };
    const Case cases[] = {
        { "Buttons/Hold.tga", "zip secret", true,  std::string(3000, 'h') },
        { "buttons/HOLD.TGA", "zip secret", true,  std::string(3000, 'h') },   // case ignored
        { "Start",            "zip secret", true,  "RIFF start" },             // the first item beginning so
        { "Start.wav",        "wrong",      false, "" },
        { "Start.wav",        "",           false, "" },
        { "Missing.wav",      "zip secret", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " / " + c.password);
        MediaBytes bytes;
        EXPECT_EQ(ReadZipMember((folder / "media.zip").c_str(), c.member, c.password, bytes), c.found);
        // Checked for failures too: a refused read must leave the buffer empty.
        EXPECT_EQ(textOf(bytes), c.contents);
    }
    MediaBytes bytes;
    EXPECT_FALSE(ReadZipMember((folder / "none.zip").c_str(), "Start.wav", "zip secret", bytes));
}
