// The built package holds every locator the game's tables and code name, by the game's own readers.
#include "app/GameLocators.h"
#include "app/GameMediaTable.h"
#include "audio/WavFormat.h"
#include "media/MediaKind.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "media/TexturePack.h"
#include "rules/WinPlan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads media out of the built package through the game's own readers and checks that the content
// is usable. The fixture sets the package name and password and moves the process into an empty
// scratch folder; everyLocator() gathers the locators and read() picks the reader for each. Beyond
// plain presence, the tests check texture pack rectangles, the format of the sounds and the length
// of one clip.
const std::string kPackage = std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";

// Looks the locators up from an empty folder, so only the package can answer.
class MediaKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kPackage)) << kPackage << " is made by the default build (target media-package)";
        // The working folder belongs to the whole process, so it is remembered here before the
        // change and restored in TearDown().
        m_previous = fs::current_path();
        m_scratch = fs::temp_directory_path() / ("mediakit-test-" + std::to_string(::getpid()));
        fs::create_directories(m_scratch);
        fs::current_path(m_scratch);
        SetPackageName(kPackage.c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
    }
    void TearDown() override
    {
        // Leaves the scratch folder before deleting it, so the process does not stand in a removed
        // directory.
        fs::current_path(m_previous);
        fs::remove_all(m_scratch);
    }

    static std::string password() { return GetPackagePassword(); }

    // Bytes of a locator by the reader its kind uses in the game.
    static MediaSource read(const std::string& locator)
    {
        // A pack locator names one entry in a sheet. The entry is looked up first, and the bytes
        // returned are those of the whole sheet; an entry that cannot be read gives a default
        // source, which the callers' checks reject.
        if (locator.find(".tid>>") != std::string::npos || locator.find(".TID>>") != std::string::npos) {
            TexturePackEntry entry;
            if (!ReadTexturePackEntry(locator.c_str(), entry))
                return {};
            return readEngineMedia(entry.sheetLocator, password().c_str());
        }
        switch (MediaKindOf(locator.c_str())) {
        case MediaKind::Audio: return readSound(locator.c_str(), password().c_str());
        case MediaKind::Video: return readVideo(locator.c_str(), password().c_str(), true);
        // Only the part before the first "::" is the file to read: "a.ttf::x" reads "a.ttf".
        // Without a "::", find() returns npos and substr() keeps the whole locator.
        case MediaKind::Text: return readEngineMedia(locator.substr(0, locator.find("::")).c_str(), password().c_str());
        default: return readEngineMedia(locator.c_str(), password().c_str());
        }
    }

    // Matches the whole string only, so a longer locator that merely ends in one of these words is
    // still looked up.
    static bool isKindWord(const std::string& locator) { return locator == ".image" || locator == ".video"; }

    fs::path m_previous;
    fs::path m_scratch;
};

// The list may hold the same locator more than once; the caller drops the repeats. Table rows with
// a null name are left out.
std::vector<std::string> everyLocator()
{
    std::vector<std::string> locators;
    for (const MediaDescription& row : kGameMediaTable)
        if (row.name)
            locators.emplace_back(row.locator);
    for (const SymbolInfo& symbol : kSymbols) {
        locators.emplace_back(symbol.reelTexture);
        locators.emplace_back(symbol.spriteTexture);
    }
    for (const std::string& locator : GameLocators::allLocators())
        locators.push_back(locator);
    return locators;
}

} // namespace

TEST_F(MediaKitTest, EveryLocatorResolvesInThePackage)
{
    std::set<std::string> seen;
    for (const std::string& locator : everyLocator()) {
        // insert() reports false for a locator already in the set, so each one is read once
        // however many tables name it.
        if (isKindWord(locator) || !seen.insert(locator).second)
            continue;
        SCOPED_TRACE(locator);
        const MediaSource source = read(locator);
        EXPECT_EQ(source.kind, MediaSource::Kind::Memory);
        EXPECT_FALSE(source.bytes.empty());
    }
}

TEST_F(MediaKitTest, TexturePackEntriesLieInsideTheirSheets)
{
    TexturePackEntry entry;
    ASSERT_TRUE(ReadTexturePackEntry("Texpack.tid>>2 POUND SPIN_00007.tga", entry));
    EXPECT_TRUE(entry.rotated) << "some entries are stored turned, so that path is used";
    // rfind() with position 0 can match only at the start, so this checks that the sheet comes
    // from this package.
    EXPECT_EQ(std::string(entry.sheetLocator).rfind(kPackage + "::", 0), 0u);
    ASSERT_TRUE(ReadTexturePackEntry("Texpack.tid>>Reel_Num2.tga", entry));
    // Not turned, so right minus left is the width as drawn, and the sums below compare the right
    // sides.
    EXPECT_FALSE(entry.rotated);
    // The badge must fit on a reel face at the largest badge offset (174, 59) of a 256-pixel face.
    EXPECT_LE(entry.right - entry.left + 174, 256);
    // The offsets leave the badge at most 256 - 174 = 82 pixels of width and 256 - 59 = 197 of
    // height.
    EXPECT_LE(entry.bottom - entry.top + 59, 256);
}

TEST_F(MediaKitTest, EverySoundIsPcmWave)
{
    for (const MediaDescription& row : kGameMediaTable) {
        if (!row.name || MediaKindOf(row.locator) != MediaKind::Audio)
            continue;
        SCOPED_TRACE(row.locator);
        const MediaSource source = read(row.locator);
        // An ASSERT ends the whole test at the first bad sound, since the checks after it need
        // valid data.
        ASSERT_TRUE(source.found());
        WavInfo info;
        ASSERT_EQ(parseWav(source.bytes.data(), source.bytes.size(), info), WavError::None);
        EXPECT_EQ(info.format.bitsPerSample, 16);
        EXPECT_GT(info.dataLength, 0u);
    }
}

TEST_F(MediaKitTest, RingBoardClipHasAFramePerSegment)
{
    const MediaSource clip = read(GameLocators::kTorbelleBoardClip);
    ASSERT_TRUE(clip.found());
    const fs::path file = m_scratch / "board.avi";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ffprobe opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(clip.bytes.data()),
                                                static_cast<std::streamsize>(clip.bytes.size()));
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 '" + file.string() + "' > '" +
                                (m_scratch / "frames.txt").string() + "'";
    // The shell also returns a nonzero status when ffprobe is not installed, so the test fails
    // here and does not skip.
    ASSERT_EQ(std::system(command.c_str()), 0);
    int frames = 0;
    // If the output holds no number, frames is 0.
    std::ifstream(m_scratch / "frames.txt") >> frames;
    // A clip longer than the board needs passes; only one with too few frames fails.
    EXPECT_GE(frames, GameLocators::kTorbelleBoardFrames);
}
