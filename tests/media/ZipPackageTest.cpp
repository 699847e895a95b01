// Zip members with the traditional password, in archives made by Debian's zip.
#include "media/ZipPackage.h"

#include "MediaTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Builds real archives with the system's zip command in a temporary folder, reads members back
// through ReadZipMember, and checks both the returned result and the bytes left behind. One test
// covers name matching and passwords; the other changes a byte of a stored item on disk. Both need
// a shell and an installed zip, and stop at the assertion on the command's exit status without
// them.
TEST(ZipPackageTest, ReadsMembersOfPasswordZip)
{
    TempFolder folder;
    writeTestFile(folder / "in/Buttons/Hold.tga", std::string(3000, 'h'));
    writeTestFile(folder / "in/Start.wav", "RIFF start");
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
        // A refused member must leave no bytes behind, so the failing rows compare with an empty
        // string.
        EXPECT_EQ(textOf(bytes), c.contents);
    }
    MediaBytes bytes;
    EXPECT_FALSE(ReadZipMember((folder / "none.zip").c_str(), "Start.wav", "zip secret", bytes));
}

TEST(ZipPackageTest, DamagedItemIsRefused)
{
    // A stored item with one byte of its data changed: the CRC check must catch it.
    TempFolder folder;
    const std::string contents = "a stored sound that is long enough to find: " + std::string(200, 's');
    writeTestFile(folder / "in/Bell.wav", contents);
    // -0 stores the text uncompressed and no password is given, so the contents can be found as
    // plain text in the archive below.
    const std::string command = "cd '" + folder / "in" + "' && zip -q -0 '" + folder / "bell.zip" + "' Bell.wav";
    ASSERT_EQ(std::system(command.c_str()), 0);
    MediaBytes bytes;
    ASSERT_TRUE(ReadZipMember((folder / "bell.zip").c_str(), "Bell.wav", nullptr, bytes));
    EXPECT_EQ(textOf(bytes), contents);

    std::FILE* zip = std::fopen((folder / "bell.zip").c_str(), "r+b");
    ASSERT_NE(zip, nullptr);
    std::string archive(4096, '\0');
    archive.resize(std::fread(archive.data(), 1, archive.size(), zip));
    const std::size_t at = archive.find("long enough");
    ASSERT_NE(at, std::string::npos);
    // C requires a positioning call between reading and writing on an update stream. Writing L
    // over l keeps every length and offset intact, so only the checksum can tell the difference.
    std::fseek(zip, static_cast<long>(at), SEEK_SET);
    std::fputc('L', zip);
    std::fclose(zip);
    EXPECT_FALSE(ReadZipMember((folder / "bell.zip").c_str(), "Bell.wav", nullptr, bytes));
    // The buffer still held the first read's contents, so the refusal has to clear it.
    EXPECT_TRUE(bytes.empty());
}
