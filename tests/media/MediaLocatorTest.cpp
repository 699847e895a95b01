// Locator resolution for the 3D engine, the archive mode and the readers by consumer.
#include "media/ArchiveMode.h"
#include "media/CRarWriter.h"
#include "media/MediaLocator.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "media/RarPackage.h"
#include "media/TexturePack.h"

#include "MediaTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

/// A default package and a named one, each holding the same names with their own contents,
/// and a loose file that overrides one of them.
class MediaLocatorTest : public ::testing::Test {
protected:
    // The package name, its password and the media root are process-wide settings, so they are put
    // into a known state here and reset in TearDown. The packages must exist before a test
    // resolves a locator against them.
    void SetUp() override
    {
        clearPackageCaches();
        m_default = m_folder / "data2.vmz";
        m_named = m_folder / "extra.vmz";
        makePackage(m_default, "default");
        makePackage(m_named, "named");
        writeTestFile(m_folder / "Loose/Override.tga", "loose override");
        SetPackageName(m_default.c_str());
        // This has to equal the password used in makePackage, otherwise the members of the default
        // package cannot be decrypted.
        SetPackagePassword("game password");
        SetMediaRoot(nullptr);
    }

    void TearDown() override
    {
        SetPackageName(nullptr);
        SetPackagePassword(nullptr);
        SetMediaRoot(nullptr);
        // A null archive name switches the archive mode off, so a test that left it on does not
        // steer the next one.
        CReadFile_SetRARArchiveFilenameAndPassword(nullptr, nullptr);
    }

    // Each member's contents begin with the package's tag, so the text that comes back tells which
    // package answered: "named Sound.wav" can come only from extra.vmz. The method returns void
    // because the ASSERT macros leave the function with a plain return.
    void makePackage(const std::string& path, const std::string& tag)
    {
        CRarWriter writer;
        RarWriteOptions options;
        options.kdfCount = 8;
        ASSERT_TRUE(writer.open(path, "game password", options));
        for (const char* name : { "Background.png", "Sound.wav", "Clip.avi" })
            ASSERT_TRUE(writer.addFile(name, bytesOf(tag + " " + name), 0));
        // The member is stored under the full path of the loose file. One locator then fits both
        // the file on disk and the member in the package, and the contents show which of them won.
        ASSERT_TRUE(writer.addFile(m_folder / "Loose/Override.tga", bytesOf(tag + " override"), 0));
        ASSERT_TRUE(writer.finish());
    }

    TempFolder m_folder;
    std::string m_default;
    std::string m_named;
};

} // namespace

TEST_F(MediaLocatorTest, ResolveSetsTheArchiveModeByTheSearchOrder)
{
    // The rows follow the search order: a loose file on disk, then the package named before "::",
    // then the default package. The first switches the mode off, the other two switch it on for
    // their archive.
    struct Case { std::string locator; std::string resolved; bool modeOn; std::string archive; };
    const Case cases[] = {
        { m_folder / "loose\\OVERRIDE.TGA",   m_folder / "Loose/Override.tga", false, "" },
        { m_named + "::Background.png",       "Background.png",                true,  m_named },
        { "Background.png",                   "Background.png",                true,  m_default },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator);
        const char* resolved = ResolveForFileSystem(c.locator.c_str());
        ASSERT_NE(resolved, nullptr);
        EXPECT_EQ(std::string(resolved), c.resolved);
        // The mode is a side effect of the resolve call, so it has to be read before the next row
        // resolves something else.
        const ArchiveModeState mode = getArchiveMode();
        EXPECT_EQ(mode.on, c.modeOn);
        EXPECT_EQ(mode.archive, c.archive);
        EXPECT_EQ(mode.password, c.modeOn ? "game password" : "");
    }
    EXPECT_EQ(ResolveForFileSystem(nullptr), nullptr);
}

TEST_F(MediaLocatorTest, LocatorsOfUpTo259CharactersAreTaken)
{
    // Loose files and a texture pack index whose locators are exactly 259 and 260 long.
    const std::string stem = m_folder / "";
    // The stored entry name has 300 letters, more than either locator asks for. The test counts on
    // the shorter name matching it, so that success depends on the locator's length alone.
    writeTestFile(m_folder / "Pack.tid", std::string(300, 'e') + " Sheet.png 1 2 3 4 0 0 0 0 0\n");
    for (std::size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        const bool taken = length <= 259;
        // The run of "s" fills up what the folder and the four characters of ".wav" leave. With a
        // stem of 40 characters and a length of 259 that is 259 - 40 - 4 = 215 letters.
        const std::string loose = stem + std::string(length - stem.size() - 4, 's') + ".wav";
        writeTestFile(loose, "long name");
        EXPECT_EQ(ResolveForFileSystem(loose.c_str()) != nullptr, taken);
        EXPECT_EQ(readSound(loose.c_str(), "game password").found(), taken);
        const std::string entry = stem + "Pack.tid>>";
        const std::string pack = entry + std::string(length - entry.size(), 'e');
        TexturePackEntry found;
        EXPECT_EQ(ReadTexturePackEntry(pack.c_str(), found), taken);
    }
}

// A relative locator gets the root put in front, while a path that already starts with the root
// comes back unchanged. Without that check a path resolved twice would carry the folder twice.
TEST_F(MediaLocatorTest, MediaRootIsAppliedOnce)
{
    SetMediaRoot(m_folder.path().c_str());
    const char* resolved = ResolveForFileSystem("Loose/Override.tga");
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(std::string(resolved), m_folder / "Loose/Override.tga");
    EXPECT_EQ(applyMediaRoot((m_folder / "Loose/Override.tga").c_str()), m_folder / "Loose/Override.tga");
    // For a package locator the root goes to the part before "::", as the archive name in the mode
    // shows.
    ASSERT_NE(ResolveForFileSystem("extra.vmz::Sound.wav"), nullptr);
    EXPECT_EQ(getArchiveMode().archive, m_named);
    EXPECT_STREQ(GetMediaRoot(), m_folder.path().c_str());
    SetMediaRoot(nullptr);
    EXPECT_EQ(GetMediaRoot(), nullptr);
}

TEST_F(MediaLocatorTest, ReadFileOpensByTheArchiveMode)
{
    // Called for its side effect: it turns the archive mode on for the default package. The steps
    // below build on the mode left by the one before, so their order matters.
    ResolveForFileSystem("Background.png");
    ReadFileSource source = openReadFileSource("Background.png");
    EXPECT_EQ(source.kind, ReadFileSource::Kind::Memory);
    EXPECT_EQ(textOf(source.bytes), "default Background.png");

    source = openReadFileSource("NotInThePackage.png");
    EXPECT_EQ(source.kind, ReadFileSource::Kind::Memory);   // opens empty, so the loader fails and warns
    EXPECT_TRUE(source.bytes.empty());
    EXPECT_TRUE(getArchiveMode().on);

    // Sets the mode directly, with a password that does not fit, to reach the bad-data path
    // without going through the locator.
    CReadFile_SetRARArchiveFilenameAndPassword(m_default.c_str(), "wrong password");
    source = openReadFileSource("Background.png");
    EXPECT_EQ(source.kind, ReadFileSource::Kind::NotOpen);
    EXPECT_FALSE(getArchiveMode().on);   // bad data turns the mode off

    // The mode is off after the failed read, so the source is looked up on disk, again without
    // regard to case.
    source = openReadFileSource((m_folder / "LOOSE/override.tga").c_str());
    EXPECT_EQ(source.kind, ReadFileSource::Kind::Disk);
    EXPECT_EQ(source.diskPath, m_folder / "Loose/Override.tga");
}

TEST_F(MediaLocatorTest, ArchiveModeTextsAreClipped)
{
    const std::string longText(600, 'k');
    // Both texts are 600 characters long and 519 of each are kept.
    CReadFile_SetRARArchiveFilenameAndPassword(longText.c_str(), longText.c_str());
    ArchiveModeState mode = getArchiveMode();
    EXPECT_TRUE(mode.on);
    EXPECT_EQ(mode.archive.size(), 519u);
    EXPECT_EQ(mode.password.size(), 519u);
    // Without an archive name the mode goes off and the password given along with it is dropped
    // too.
    CReadFile_SetRARArchiveFilenameAndPassword(nullptr, "ignored");
    mode = getArchiveMode();
    EXPECT_FALSE(mode.on);
    EXPECT_TRUE(mode.archive.empty());
    EXPECT_TRUE(mode.password.empty());
}

TEST_F(MediaLocatorTest, EveryConsumerPrefersTheLooseFile)
{
    // The default package holds a member of this name as well. A reader that looked there first
    // would return "default override".
    const std::string loose = m_folder / "loose/override.TGA";
    const char* pw = "game password";
    EXPECT_EQ(textOf(readImage2D(loose.c_str(), pw).bytes), "loose override");
    EXPECT_EQ(textOf(readSound(loose.c_str(), pw).bytes), "loose override");
    EXPECT_EQ(textOf(readEngineMedia(loose.c_str(), pw).bytes), "loose override");
    // With false the video reader hands back the disk source without loading it, so the bytes stay
    // empty. With true it reads the same file into memory.
    const MediaSource video = readVideo(loose.c_str(), pw, false);
    EXPECT_EQ(video.kind, MediaSource::Kind::Disk);
    EXPECT_TRUE(video.bytes.empty());
    EXPECT_EQ(textOf(readVideo(loose.c_str(), pw, true).bytes), "loose override");
    // The loose file overrides the member with the same name through the read-file too.
    EXPECT_EQ(std::string(ResolveForFileSystem(loose.c_str())), m_folder / "Loose/Override.tga");
    EXPECT_FALSE(getArchiveMode().on);
}

TEST_F(MediaLocatorTest, ConsumersFallBackByTheirOwnOrders)
{
    const char* pw = "game password";
    struct Case { const char* consumer; MediaSource source; std::string contents; };
    const std::string named = m_named + "::Sound.wav";
    // The reads run while this array is built, before the loop checks them. Empty contents mean
    // that the consumer must find nothing, which is also what found() is compared with.
    const Case cases[] = {
        { "sound, default package",  readSound("Sound.wav", pw),             "default Sound.wav" },
        { "sound, named package",    readSound(named.c_str(), pw),           "named Sound.wav" },
        { "video, default package",  readVideo("Clip.avi", pw, true),        "default Clip.avi" },
        { "engine, default package", readEngineMedia("Background.png", pw),  "default Background.png" },
        { "2D image, named package", readImage2D((m_named + "::Background.png").c_str(), pw), "named Background.png" },
        { "2D image, no fall-back",  readImage2D("Background.png", pw),      "" },
        { "sound, wrong password",   readSound("Sound.wav", "nope"),         "" },
        { "sound, missing",          readSound("Missing.wav", pw),           "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consumer);
        EXPECT_EQ(c.source.found(), !c.contents.empty());
        EXPECT_EQ(textOf(c.source.bytes), c.contents);
    }
}

TEST_F(MediaLocatorTest, SoundsReadZipMembers)
{
    writeTestFile(m_folder / "z/Bell.wav", "RIFF bell");
    // The "/" operator binds tighter than "+", so the paths are complete before the command is
    // joined. Changing into the folder first stores the member as plain "Bell.wav". The test needs
    // a zip program on the search path.
    const std::string command = "cd '" + m_folder / "z" + "' && zip -q -P 'game password' '" + m_folder / "s.zip" + "' Bell.wav";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Both the archive and the member are asked for in another case than they have on disk and in
    // the archive.
    const std::string locator = m_folder / "s.ZIP::bell.wav";
    EXPECT_EQ(textOf(readSound(locator.c_str(), "game password").bytes), "RIFF bell");
    EXPECT_EQ(textOf(readImage2D(locator.c_str(), "game password").bytes), "RIFF bell");
    EXPECT_FALSE(readVideo(locator.c_str(), "game password", true).found());   // video reads RAR packages only
}
