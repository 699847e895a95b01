// The built package holds every locator the game's tables and code name, by the game's own readers.
#include "app/scene/GameLocators.h"
#include "app/scene/GameMediaTable.h"
#include "audio/WavFormat.h"
#include "media/MediaKind.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "media/TexturePack.h"
#include "rules/WinPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Built once at program start as a full path, so it still holds after SetUp has changed the
// working folder.
const std::string kPackage = std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";

// Looks the locators up from an empty folder, so only the package can answer.
class MediaKitTest : public ::testing::Test {
protected:
    // Needs no window and no sound device: these tests only read bytes, so they run where the
    // scene tests have to skip.
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kPackage)) << kPackage << " is made by the default build (target media-package)";
        m_previous = fs::current_path();
        m_scratch = fs::temp_directory_path() / ("mediakit-test-" + std::to_string(::getpid()));
        fs::create_directories(m_scratch);
        fs::current_path(m_scratch);
        SetPackageName(kPackage.c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
    }
    void TearDown() override
    {
        // The folder is left before it is deleted, and the next test starts from where this one
        // did.
        fs::current_path(m_previous);
        fs::remove_all(m_scratch);
    }

    static std::string password() { return GetPackagePassword(); }

    // Bytes of a locator by the reader its kind uses in the game.
    static MediaSource read(const std::string& locator)
    {
        // A texture pack locator names a picture inside a sheet, so the entry is looked up first
        // and the bytes returned are those of its sheet. Both spellings are tested because the
        // search minds upper and lower case.
        if (locator.find(".tid>>") != std::string::npos || locator.find(".TID>>") != std::string::npos) {
            TexturePackEntry entry;
            // An entry that is not in the pack gives an empty source, which the callers' checks on
            // the bytes refuse.
            if (!ReadTexturePackEntry(locator.c_str(), entry))
                return {};
            return readEngineMedia(entry.sheetLocator, password().c_str());
        }
        switch (MediaKindOf(locator.c_str())) {
        case MediaKind::Audio: return readSound(locator.c_str(), password().c_str());
        case MediaKind::Video: return readVideo(locator.c_str(), password().c_str(), true);
        // Only the part before the first "::" is the font file. Without a "::", find gives npos
        // and substr keeps the whole locator.
        case MediaKind::Text: return readEngineMedia(locator.substr(0, locator.find("::")).c_str(), password().c_str());
        default: return readEngineMedia(locator.c_str(), password().c_str());
        }
    }

    static bool isKindWord(const std::string& locator) { return locator == ".image" || locator == ".video"; }

    fs::path m_previous;
    fs::path m_scratch;
};

// The first channel of a 16-bit wave file as samples in -1..1.
std::vector<float> samplesOf(const MediaSource& source)
{
    // An unreadable file or one that is not 16-bit gives an empty list, so callers check for that
    // before they measure.
    WavInfo info;
    std::vector<float> samples;
    if (parseWav(source.bytes.data(), source.bytes.size(), info) != WavError::None || info.format.bitsPerSample != 16)
        return samples;
    const std::size_t frameBytes = info.format.blockAlign;
    // Steps by whole frames and reads the first two bytes of each. In 16-bit stereo a frame has 4
    // bytes, so the second channel is passed over. The bound stops before a sample cut off at the
    // end.
    for (std::size_t at = info.dataOffset; at + 2 <= info.dataOffset + info.dataLength; at += frameBytes) {
        // The low byte comes first. Bytes 0x00 and 0x80 make 0x8000, which is -32768 as a signed
        // value and -1.0 after the division.
        const auto value = static_cast<std::int16_t>(source.bytes[at] | (source.bytes[at + 1] << 8));
        samples.push_back(static_cast<float>(value) / 32768.0f);
    }
    return samples;
}

// The -120 dB defaults stand for silence, which has no finite level of its own.
struct Level {
    double peakDb = -120.0;
    double rmsDb = -120.0;
};

Level levelOf(const std::vector<float>& samples)
{
    double peak = 0.0;
    double squares = 0.0;
    for (float sample : samples) {
        peak = std::max(peak, static_cast<double>(std::fabs(sample)));
        squares += static_cast<double>(sample) * sample;
    }
    // Leaves before the logarithm of zero, and before a division by zero when there are no
    // samples.
    if (samples.empty() || peak == 0.0)
        return {};
    // The peak is an amplitude and takes 20 * log10; the mean of squares is a power and takes 10 *
    // log10. A signal that is 0.5 throughout gives about -6 dB both ways, since its mean square is
    // 0.25.
    return { 20.0 * std::log10(peak), 10.0 * std::log10(squares / static_cast<double>(samples.size())) };
}

// Takes its own copy, so sorting does not disturb the caller's list. The list must not be empty.
// With an even count it returns the upper of the two middle values: -9, -6, -3, 0 gives -3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Gathers from three places: the named rows of the media table, both textures of each symbol, and
// the locators the code uses. The same locator may come up more than once.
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
        // Kind words name no file, so there is nothing to read. The failed insert drops repeats,
        // so each locator is read once.
        if (isKindWord(locator) || !seen.insert(locator).second)
            continue;
        SCOPED_TRACE(locator);
        const MediaSource source = read(locator);
        // Bytes held in memory show that the reader took them out of the package instead of naming
        // a file on disk.
        EXPECT_EQ(source.kind, MediaSource::Kind::Memory);
        EXPECT_FALSE(source.bytes.empty());
    }
}

TEST_F(MediaKitTest, TexturePackEntriesLieInsideTheirSheets)
{
    TexturePackEntry entry;
    ASSERT_TRUE(ReadTexturePackEntry("Texpack.tid>>2 POUND SPIN_00007.tga", entry));
    EXPECT_TRUE(entry.rotated) << "some entries are stored turned, so that path is used";
    // rfind from position 0 can match only at the start, so this tests that the sheet's locator
    // begins with the package's path.
    EXPECT_EQ(std::string(entry.sheetLocator).rfind(kPackage + "::", 0), 0u);
    ASSERT_TRUE(ReadTexturePackEntry("Texpack.tid>>Reel_Num2.tga", entry));
    EXPECT_FALSE(entry.rotated);
    // The badge must fit on a reel face at the largest badge offset (174, 59) of a 256-pixel face.
    EXPECT_LE(entry.right - entry.left + 174, 256);
    // With the offsets added, the badge may be at most 256 - 174 = 82 wide and 256 - 59 = 197
    // high.
    EXPECT_LE(entry.bottom - entry.top + 59, 256);
}

TEST_F(MediaKitTest, EverySoundIsPcmWave)
{
    for (const MediaDescription& row : kGameMediaTable) {
        if (!row.name || MediaKindOf(row.locator) != MediaKind::Audio)
            continue;
        SCOPED_TRACE(row.locator);
        const MediaSource source = read(row.locator);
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
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before ffprobe opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(clip.bytes.data()),
                                                static_cast<std::streamsize>(clip.bytes.size()));
    // The frames are counted by decoding them, not taken from the file's header. ffprobe has to be
    // installed, or the command fails and so does the test.
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 '" + file.string() + "' > '" +
                                (m_scratch / "frames.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Stays 0 if the output holds no number, which fails the check below.
    int frames = 0;
    std::ifstream(m_scratch / "frames.txt") >> frames;
    EXPECT_GE(frames, GameLocators::kTorbelleBoardFrames);
}

// A sound far below the rest is as good as missing in a noisy pub, and one far above drowns them.
TEST_F(MediaKitTest, EverySoundStandsLevelWithTheOthers)
{
    constexpr double kPeakBelowMedianDb = 12.0;
    constexpr double kRmsFromMedianDb = 12.0;
    std::vector<std::pair<std::string, Level>> levels;
    std::set<std::string> seen;
    for (const MediaDescription& row : kGameMediaTable) {
        // Sounds used by several rows are measured once; repeats would pull the medians towards
        // themselves.
        if (!row.name || MediaKindOf(row.locator) != MediaKind::Audio || !seen.insert(row.locator).second)
            continue;
        const std::vector<float> samples = samplesOf(read(row.locator));
        ASSERT_FALSE(samples.empty()) << row.locator;
        levels.emplace_back(row.locator, levelOf(samples));
    }
    // The medians need every level first, so the sounds are compared in a second pass.
    std::vector<double> peaks, rms;
    for (const auto& [locator, level] : levels) {
        peaks.push_back(level.peakDb);
        rms.push_back(level.rmsDb);
    }
    const double medianPeak = median(peaks);
    const double medianRms = median(rms);
    for (const auto& [locator, level] : levels) {
        SCOPED_TRACE(locator);
        // Peaks are bounded only from below, RMS on both sides. With a median RMS of -20 dB, a
        // sound may lie between -32 and -8 dB.
        EXPECT_GE(level.peakDb, medianPeak - kPeakBelowMedianDb) << "median peak " << medianPeak << " dBFS";
        EXPECT_GE(level.rmsDb, medianRms - kRmsFromMedianDb) << "median RMS " << medianRms << " dB";
        EXPECT_LE(level.rmsDb, medianRms + kRmsFromMedianDb) << "median RMS " << medianRms << " dB";
    }
}

// The gamble loop plays under every turn: its clicks must come evenly, also across the loop point.
TEST_F(MediaKitTest, TheGambleLoopIsAWholeNumberOfTicks)
{
    const std::vector<float> samples = samplesOf(read("Reelgamble.wav"));
    ASSERT_FALSE(samples.empty());
    constexpr float kLoud = 0.1f;
    // That makes 441 samples, which is 20 ms at 22050 samples a second.
    constexpr std::size_t kQuietGap = 22050 / 50;   // 20 ms of quiet parts two clicks
    std::vector<std::size_t> onsets;
    // Starts as if a full gap had gone by, so a click on the very first sample still counts as an
    // onset.
    std::size_t quiet = kQuietGap;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A wave also falls below the threshold inside a click, at its zero crossings. Such short
        // runs stay under 441 samples and are reset by the next loud one, so a click yields one
        // onset.
        if (std::fabs(samples[i]) < kLoud) {
            ++quiet;
            continue;
        }
        if (quiet >= kQuietGap)
            onsets.push_back(i);
        quiet = 0;
    }
    ASSERT_GE(onsets.size(), 2u);
    // The first spacing is the measure for the others. The tolerance of 22 samples is about 1 ms.
    const double interval = static_cast<double>(onsets[1] - onsets[0]);
    for (std::size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(static_cast<double>(onsets[i] - onsets[i - 1]), interval, 22.0) << "click " << i;
    // The time from the last click to the end plus the time from the start to the first click.
    // With 44100 samples, a last onset at 39690 and a first at 0, this is 4410, which must match
    // the spacing inside the loop.
    const double acrossLoop = static_cast<double>(samples.size() - onsets.back() + onsets.front());
    EXPECT_NEAR(acrossLoop, interval, 22.0) << "the click after the loop point comes as the others do";
}

// The blurred reel shows the mean shade of a reel face as its ground, so a reel that comes to rest
// keeps its brightness, and its symbols smear with soft ends: no step from one row to the next.
TEST_F(MediaKitTest, TheBlurredReelIsShadedAsAFaceAndSmearedWithoutSteps)
{
    const MediaSource blurred = read("blurr reel.png");
    ASSERT_TRUE(blurred.found());
    const fs::path png = m_scratch / "blur.png", raw = m_scratch / "blur.rgb";
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(blurred.bytes.data()),
                                               static_cast<std::streamsize>(blurred.bytes.size()));
    // Raw rgb24 has no header and three bytes per pixel, so the file's size alone shows whether
    // the picture is 128 by 1024.
    const std::string command = "ffmpeg -v error -y -i '" + png.string() + "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<std::uint8_t> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr int kWidth = 128, kHeight = 1024;
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    // Rows follow one another: x 1, y 2, channel 0 lies at (2 * 128 + 1) * 3 = 771. The result is
    // an int, so that differences between two shades can go below zero.
    const auto at = [&](int x, int y, int c) { return static_cast<int>(rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c]); };
    // A reel face's ground runs from (0.93, 0.90, 0.82) at its top to cream (1.00, 0.96, 0.85).
    const int ground[3] = { 246, 237, 213 };
    // Samples every sixteenth row in column 1, close to the left edge, where the ground is
    // expected to show at every height.
    for (int y = 0; y < kHeight; y += 16)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(1, y, c), ground[c], 2) << "row " << y << " channel " << c;
    // Keeps the largest change between a pixel and the one above it, over all columns and
    // channels, so a single hard edge anywhere is enough to fail. Row 0 has none above it, so the
    // rows start at 1.
    int steepest = 0;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 1; y < kHeight; ++y)
            for (int c = 0; c < 3; ++c)
                steepest = std::max(steepest, std::abs(at(x, y, c) - at(x, y - 1, c)));
    EXPECT_LE(steepest, 3) << "levels between neighbouring rows";
}
