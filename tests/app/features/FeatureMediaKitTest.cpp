// The features' media in the built package, read by the game's own readers: each clip lasts the
// frames it was made for, and the "you have won" clip's jingle is in the key of the fanfare that
// sounds with it.
#include "app/scene/GameLocators.h"
#include "audio/WavFormat.h"
#include "media/MediaReaders.h"
#include "media/PackageSettings.h"
#include "rules/features/TorbelleBoard.h"
#include "video/CVideoClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kPackage = std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";

class FeatureMediaKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kPackage)) << kPackage << " is made by the default build (target media-package)";
        m_previous = fs::current_path();
        m_scratch = fs::temp_directory_path() / ("feature-kit-test-" + std::to_string(::getpid()));
        fs::create_directories(m_scratch);
        fs::current_path(m_scratch);   // only the package answers
        SetPackageName(kPackage.c_str());
        SetPackagePassword(defaultPackagePassword().c_str());
    }
    void TearDown() override
    {
        SetPackageName(nullptr);
        SetPackagePassword(nullptr);
        fs::current_path(m_previous);
        fs::remove_all(m_scratch);
    }

    // The mono samples (-1..1, at their own rate) of a 16-bit wave file's bytes.
    static std::vector<float> samplesOf(const std::vector<std::uint8_t>& bytes, int& rate)
    {
        WavInfo info;
        std::vector<float> samples;
        if (parseWav(bytes.data(), bytes.size(), info) != WavError::None || info.format.bitsPerSample != 16)
            return samples;
        rate = static_cast<int>(info.format.samplesPerSecond);
        for (std::size_t at = info.dataOffset; at + 2 <= info.dataOffset + info.dataLength; at += info.format.blockAlign)
            samples.push_back(static_cast<float>(static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8))) / 32768.0f);
        return samples;
    }

    // A clip's sound track as a wave file, by ffmpeg.
    std::vector<std::uint8_t> soundTrackOf(const char* clip)
    {
        const MediaSource source = readVideo(clip, GetPackagePassword(), true);
        EXPECT_TRUE(source.found()) << clip;
        const fs::path avi = m_scratch / "clip.avi", wav = m_scratch / "clip.wav";
        std::ofstream(avi, std::ios::binary).write(reinterpret_cast<const char*>(source.bytes.data()),
                                                   static_cast<std::streamsize>(source.bytes.size()));
        const std::string command = "ffmpeg -v error -y -i '" + avi.string() + "' -vn -ac 1 -c:a pcm_s16le -map_metadata -1 -fflags +bitexact -flags:a +bitexact '" + wav.string() + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command;
            return {};
        }
        std::ifstream in(wav, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path m_previous;
    fs::path m_scratch;
};

// The energy of each pitch class (0 = C) over the notes C3 to C6, by Goertzel filters.
std::array<double, 12> pitchClasses(const std::vector<float>& samples, int rate)
{
    std::array<double, 12> energy{};
    for (int midi = 48; midi <= 84; ++midi) {
        const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        const double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
        double a = 0.0, b = 0.0;
        for (float x : samples) {
            const double next = x + k * a - b;
            b = a;
            a = next;
        }
        energy[static_cast<std::size_t>(midi % 12)] += a * a + b * b - k * a * b;
    }
    return energy;
}

// The part of the energy that lies in the major scale on tonic.
double shareInMajorScale(const std::array<double, 12>& energy, int tonic)
{
    constexpr std::array<int, 7> kMajorSteps{ 0, 2, 4, 5, 7, 9, 11 };
    double total = 0.0, inside = 0.0;
    for (double e : energy)
        total += e;
    for (int step : kMajorSteps)
        inside += energy[static_cast<std::size_t>((tonic + step) % 12)];
    return total > 0.0 ? inside / total : 0.0;
}

} // namespace

TEST_F(FeatureMediaKitTest, EachFeatureClipLastsTheFramesItWasMadeFor)
{
    struct Case { const char* clip; int frames; };
    const Case cases[] = {
        { GameLocators::kFeatureEntryClips[0], 50 },
        { GameLocators::kFeatureEntryClips[1], 50 },
        { GameLocators::kFeatureEntryClips[2], 50 },
        { GameLocators::kYouHaveWonClip,       50 },
        { GameLocators::kBonusRepeatClip,      40 },   // its sound track is shorter than its pictures
        { GameLocators::kTorbelleBoardClip,    GameLocators::kTorbelleBoardFrames },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        CVideoClip clip;
        clip.setAudioEnabled(false);
        ASSERT_TRUE(clip.Open(c.clip, true));
        EXPECT_EQ(clip.getFrameCount(), c.frames);
        int shown = 1;
        while (clip.Seek(shown))
            ++shown;
        EXPECT_EQ(shown, c.frames) << "every frame decodes";
    }
}

TEST_F(FeatureMediaKitTest, TheYouHaveWonJingleIsInTheKeyOfItsFanfare)
{
    int clipRate = 0, fanfareRate = 0;
    const std::vector<float> jingle = samplesOf(soundTrackOf(GameLocators::kYouHaveWonClip), clipRate);
    const MediaSource fanfareFile = readSound("CollatedShowAmount.wav", GetPackagePassword());
    const std::vector<float> fanfare = samplesOf(fanfareFile.bytes, fanfareRate);
    ASSERT_FALSE(jingle.empty());
    ASSERT_FALSE(fanfare.empty());
    // The fanfare is a major arpeggio on its tonic, its strongest note.
    const std::array<double, 12> fanfareNotes = pitchClasses(fanfare, fanfareRate);
    const int tonic = static_cast<int>(std::max_element(fanfareNotes.begin(), fanfareNotes.end()) - fanfareNotes.begin());
    EXPECT_GT(shareInMajorScale(fanfareNotes, tonic), 0.9);
    EXPECT_GT(shareInMajorScale(pitchClasses(jingle, clipRate), tonic), 0.9)
        << "the jingle keeps to the fanfare's scale (tonic " << tonic << ")";
}

// An arrow moves play one ring in, so each arrow on the board points at its centre: the bulk of
// an arrow's light ink lies on the side away from the centre, its tip on the side towards it.
TEST_F(FeatureMediaKitTest, TheBoardsArrowsPointAtItsCentre)
{
    const TorbelleSegment& centre = torbelleRing(kTorbelleRings - 1).segments[0];
    CVideoClip clip;
    clip.setAudioEnabled(false);
    ASSERT_TRUE(clip.Open(GameLocators::kTorbelleBoardClip, true));
    ASSERT_TRUE(clip.Seek(torbelleRing(0).segments[3].frame));   // a frame that lights no arrow
    const std::uint8_t* pixels = clip.FramePixels();
    ASSERT_NE(pixels, nullptr);
    const int pitch = clip.FramePitch(), height = clip.getHeight();
    int arrows = 0;
    for (int ring = 0; ring < kTorbelleScriptRings; ++ring) {
        const TorbelleRing& segments = torbelleRing(ring);
        for (int i = 0; i < segments.count; ++i) {
            const TorbelleSegment& s = segments.segments[i];
            if (s.value != kTorbelleArrow)
                continue;
            SCOPED_TRACE(testing::Message() << "ring " << ring << " segment " << i);
            ++arrows;
            double sumX = 0, sumY = 0, count = 0;
            constexpr int kReach = 22;
            for (int y = s.y - kReach; y <= s.y + kReach; ++y)
                for (int x = s.x - kReach; x <= s.x + kReach; ++x) {
                    const std::uint8_t* bgr = pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * pitch + x * 3;
                    if (bgr[2] > 200 && bgr[1] > 180 && bgr[0] > 140) {   // the arrow's cream
                        sumX += x - s.x;
                        sumY += y - s.y;
                        ++count;
                    }
                }
            ASSERT_GT(count, 50) << "an arrow is drawn there";
            const double inwardX = centre.x - s.x, inwardY = centre.y - s.y;
            EXPECT_LT(sumX / count * inwardX + sumY / count * inwardY, 0.0);
        }
    }
    EXPECT_EQ(arrows, 6);
}

// The board's titles stand between its outer ring and the top glass's frame: no light ink of
// theirs reaches the frame, whose inner edge is near x 1017, at any frame of the clip.
TEST_F(FeatureMediaKitTest, TheBoardsTitlesStayClearOfTheGlassFrame)
{
    CVideoClip clip;
    clip.setAudioEnabled(false);
    ASSERT_TRUE(clip.Open(GameLocators::kTorbelleBoardClip, true));
    const int pitch = clip.FramePitch(), height = clip.getHeight();
    for (int frame : { 24, 60, GameLocators::kTorbelleBoardFrames - 1 }) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(clip.Seek(frame));
        const std::uint8_t* pixels = clip.FramePixels();
        ASSERT_NE(pixels, nullptr);
        int lit = 0;
        for (int y = 150; y < 420; ++y)
            for (int x = 985; x < clip.getWidth(); ++x) {
                const std::uint8_t* bgr = pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * pitch + x * 3;
                lit += bgr[2] > 150 || bgr[1] > 150;
            }
        EXPECT_EQ(lit, 0) << "pixels of the titles at x 985 or more";
    }
}
