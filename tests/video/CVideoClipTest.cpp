// Video clips made by ffmpeg: frame counts, sizes, pixels, looping, repeats, pacing and seeking.
#include "ClipFixtures.h"

#include "audio/AudioDevice.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "video/CVideoClip.h"
#include "video/DisplayRate.h"
#include "video/FrameCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace cliptest;

namespace {

// Frames the clip delivers when stepped without playing, the one decoded at open included.
int countFrames(CVideoClip& clip, int limit = 1000)
{
    // Open may already have decoded frame 0, and no Step will report that picture again, so it has
    // to be counted before the loop.
    int frames = clip.hasNewFrame() ? 1 : 0;
    // The limit ends the loop for a clip that does not finish, such as a looping one. At 1000 it
    // lies far above the 25 to 41 frames of the test clips.
    while (!clip.isFinished() && frames < limit) {
        clip.Step();
        // A step need not bring a picture. Counting pictures instead of calls keeps a step that
        // delivers nothing out of the total.
        if (clip.FramePixels() != nullptr)
            ++frames;
    }
    return frames;
}

// Copies whatever picture the clip holds now, so it gives the first one only before any step or
// after a return to the start. The result has four bytes a pixel in the order B, G, R, A, top row
// first.
std::vector<std::uint8_t> firstFrameArgb(const CVideoClip& clip)
{
    // The cast comes first so that the whole product is computed as size_t. A 64 x 48 clip needs
    // 64 * 48 * 4 = 12288 bytes.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(clip.getWidth()) * clip.getHeight() * 4, 0);
    // The pitch is exactly four bytes times the width. Callers rely on rows without padding when
    // they index the result.
    const FrameTarget target{ picture.data(), clip.getWidth() * 4, clip.getWidth(), clip.getHeight() };
    // An ASSERT would not compile here, because fatal assertions need a function that returns
    // void. After a failed copy the caller gets the zero-filled picture.
    EXPECT_TRUE(copyFrame(clip, target));
    return picture;
}

class VideoClipTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The driver variable has to be set before
    // OpenAL starts, and its null driver lets sounds play on machines without a sound card.
    static void SetUpTestSuite()
    {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        CEngine::get().setPlatformVariablesPath((tempFolder() / "variable").string());
    }

    void SetUp() override
    {
        // The skip keeps the test body from running, but TearDown still runs, so it has to cope
        // with a device that was not opened.
        if (!haveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    // Clock mode, display rate query and audio device are shared by the whole process. They are
    // reset here and not at the end of the tests, because a failed ASSERT leaves a test early and
    // a stopped clock would then carry over into the next one.
    void TearDown() override
    {
        CClock::setManual(false);
        setDisplayRateQuery(nullptr);
        AudioDevice::get().close();
    }

    // Passes the clip through so that it can be used inside initialisers. It returns a value and
    // so cannot use ASSERT: the test is marked as failed but goes on with the empty path.
    static Clip need(Clip clip)
    {
        if (clip.path.empty())
            ADD_FAILURE() << "ffmpeg could not make a test clip";
        return clip;
    }
};

} // namespace

TEST_F(VideoClipTest, DeliversEveryFrameAtItsSize)
{
    const Clip clips[] = { need(redMpeg1()), need(patternMpeg2()), need(blueAviPcm()), need(patternAviMp3()) };
    for (const Clip& c : clips) {
        // Each clip is opened both ways, since reading from the file and from memory must give the
        // same frames.
        for (const bool inMemory : { false, true }) {
            SCOPED_TRACE(c.path + (inMemory ? " in memory" : " from the file"));
            CVideoClip clip;
            clip.setAudioEnabled(false);
            ASSERT_TRUE(clip.Open(c.path.c_str(), inMemory));
            EXPECT_EQ(clip.getWidth(), c.width);
            EXPECT_EQ(clip.getHeight(), c.height);
            // The clip is not playing, so each step moves on by itself and the clock has no part
            // in the count. For the MP3 clip the 41 includes the empty frame, which must count as
            // delivered.
            EXPECT_EQ(countFrames(clip), c.frames);
            EXPECT_TRUE(clip.isFinished());
        }
    }
}

TEST_F(VideoClipTest, MpegClipIsOneSequence)
{
    // Two streams of different sizes one after the other: the clip ends with the first.
    const Clip first = need(redMpeg1());
    // The sizes differ, 64 x 48 against 96 x 64, so running on into the second stream would show
    // in the size as well as in the count: 25 frames, not 25 + 30 = 55.
    const Clip second = need(patternMpeg2());
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string joined = writeTempFile("joined.m1v", bytesOf(first.path) + bytesOf(second.path));
    CVideoClip clip;
    ASSERT_TRUE(clip.Open(joined.c_str(), true));
    EXPECT_EQ(countFrames(clip), first.frames);
    EXPECT_EQ(clip.getWidth(), first.width);
    EXPECT_EQ(clip.getHeight(), first.height);
}

TEST_F(VideoClipTest, OpenRefusesWhatItCannotDecode)
{
    // A run of one byte value holds no 00 00 01 start code, so there is no MPEG sequence header to
    // find. The fake AVI of zeros likewise lacks the RIFF signature.
    const std::string garbage = writeTempFile("noise.m1v", std::string(20000, '\x47'));
    const std::string text = writeTempFile("clip.txt", "not a clip");
    const std::string fakeAvi = writeTempFile("fake.avi", std::string(5000, '\0'));
    // The array keeps bare pointers, so the strings above must be named variables that outlive the
    // loop. The short names test the extension check at its edges: one letter missing, and nothing
    // before the dot.
    const char* cases[] = { garbage.c_str(), text.c_str(), fakeAvi.c_str(), "a.m1", ".avi", "missing.mpg", nullptr };
    for (const char* locator : cases) {
        SCOPED_TRACE(locator != nullptr ? locator : "null");
        CVideoClip clip;
        EXPECT_FALSE(clip.Open(locator, false));
        EXPECT_FALSE(clip.isOpen());
        EXPECT_EQ(clip.FramePixels(), nullptr);
        // Whoever waits for its end goes on at once, also after the start and stop requests.
        clip.Stop();
        clip.Play();
        clip.Step();
        EXPECT_TRUE(clip.isFinished());
    }
}

TEST_F(VideoClipTest, FirstFramesShowTheirColours)
{
    // The colours stand in the byte order of the copied picture, blue first, so that they match
    // p[0] to p[2] below.
    struct Case { Clip clip; std::uint8_t blue, green, red; };
    const Case cases[] = {
        { need(redMpeg1()),  0,   0, 255 },
        { need(blueAviPcm()), 255, 0,   0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.path);
        CVideoClip clip;
        ASSERT_TRUE(clip.Open(c.clip.path.c_str(), false));
        const std::vector<std::uint8_t> picture = firstFrameArgb(clip);
        // Looks at the first and the last pixel, for 64 x 48 the indices 0 and 3071. The last one
        // is right only if the copy reached the end of the bottom row.
        for (const std::size_t pixel : { std::size_t(0), picture.size() / 4 - 1 }) {
            const std::uint8_t* p = &picture[pixel * 4];
            // Lossy compression and the conversion from YUV shift the colours a little, hence the
            // margin of 12.
            EXPECT_NEAR(p[0], c.blue, 12);
            EXPECT_NEAR(p[1], c.green, 12);
            EXPECT_NEAR(p[2], c.red, 12);
            // Alpha is compared exactly because it does not come from the video. The buffer
            // started as zeros, so 255 proves that the copy wrote it.
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST_F(VideoClipTest, AviRowsArriveBottomRowFirst)
{
    const Clip c = need(patternAviMp3());
    const std::string reference = referenceFirstFrameBgr(c);
    // Stops here if ffmpeg gave no reference, since the loops below index it without checks. The
    // expected size is 80 * 3 * 48 = 11520 bytes.
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.width * 3 * c.height));
    CVideoClip clip;
    clip.setAudioEnabled(false);
    ASSERT_TRUE(clip.Open(c.path.c_str(), false));
    // Three bytes a pixel and no padding: 80 * 3 = 240 is already a multiple of four, the row
    // alignment of Windows bitmaps. The raw index below depends on this.
    ASSERT_EQ(clip.FramePitch(), c.width * 3);
    const std::uint8_t* raw = clip.FramePixels();
    const std::vector<std::uint8_t> picture = firstFrameArgb(clip);
    // Differences are summed up because a check for each byte could print 23040 failures for a
    // single flipped picture.
    int mismatches = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width * 3; ++x) {
            const auto expected = static_cast<std::uint8_t>(reference[static_cast<std::size_t>(y * c.width * 3 + x)]);
            // The raw picture is upside down against the reference: for y = 0 the index picks row
            // 47, which starts at byte 47 * 240 = 11280.
            mismatches += raw[(c.height - 1 - y) * c.width * 3 + x] != expected;
            // Here x counts colour bytes, not pixels, and has to step over the alpha bytes. For x
            // = 4, the green of pixel 1, the offset is 4 / 3 * 4 + 4 % 3 = 5.
            mismatches += picture[static_cast<std::size_t>(y * c.width * 4 + x / 3 * 4 + x % 3)] != expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(VideoClipTest, LoopRestartsWithoutAGapAndRepeatsPlayAgain)
{
    struct Case { Clip clip; bool loop; int repeats; int steps; int frames; bool finished; };
    // When looping, the frame from Open plus 60 steps makes 61, which holds only if no step at a
    // restart comes back empty. With repeats, 200 steps are just an upper bound and the clip must
    // finish by itself.
    const Case cases[] = {
        { need(redMpeg1()),      true,  0, 60,  61, false },   // one frame for every step
        { need(redMpeg1()),      false, 2, 200, 75, true  },   // three times 25
        { need(blueAviPcm()),    true,  0, 60,  61, false },
        { need(blueAviPcm()),    false, 2, 200, 75, true  },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.path + (c.loop ? " looping" : " with repeats"));
        CVideoClip clip;
        clip.setAudioEnabled(false);
        ASSERT_TRUE(clip.Open(c.clip.path.c_str(), false));
        clip.setLoop(c.loop);
        clip.setRepeats(c.repeats);
        int frames = 1;
        int wraps = 0;
        for (int step = 0; step < c.steps && !clip.isFinished(); ++step) {
            // The index has to be read before the step, as a restart shows only as a jump from the
            // last index to 0.
            const int before = clip.getFrameIndex();
            clip.Step();
            if (clip.FramePixels() == nullptr)
                continue;
            ++frames;
            if (clip.getFrameIndex() != before + 1) {
                EXPECT_EQ(clip.getFrameIndex(), 0);
                ++wraps;
            }
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(clip.isFinished(), c.finished);
        // Both kinds of case restart twice. Looping 25 frames for 60 steps wraps at steps 25 and
        // 50, and three rounds have two joins between them.
        EXPECT_EQ(wraps, 2);
    }
}

TEST_F(VideoClipTest, MpegPicturesFollowTheDisplayAndLateOnesAreDropped)
{
    const Clip c = need(redMpeg1());
    // Time now moves only through advanceMs, which makes the pacing exact. It is set before Open
    // and Play so that they already see the manual clock.
    CClock::setManual(true);
    CVideoClip clip;
    ASSERT_TRUE(clip.Open(c.path.c_str(), false));
    clip.Play();
    for (int frame = 1; frame <= 5; ++frame) {   // 25 frames per second: one picture each
        CClock::advanceMs(40);
        clip.Step();
        ASSERT_NE(clip.FramePixels(), nullptr);
        EXPECT_EQ(clip.getFrameIndex(), frame);
    }
    // 79 ms is one short of two frame times of 40 ms, so the index must go up by just one, from 5
    // to 6.
    CClock::advanceMs(39 + 40);   // almost two frames late: nothing to drop yet
    clip.Step();
    EXPECT_EQ(clip.getFrameIndex(), 6);
    // 120 ms are three frame times. The index goes from 6 to 9: pictures 7 and 8 are dropped and 9
    // is shown.
    CClock::advanceMs(40 + 80);   // a stalled frame: two late pictures are dropped
    clip.Step();
    EXPECT_EQ(clip.getFrameIndex(), 9);
    CClock::advanceMs(40);
    clip.Step();
    EXPECT_EQ(clip.getFrameIndex(), 10);

    // At 50 Hz a display frame lasts 20 ms. Three of them bring pictures 11 to 13, although in
    // those 60 ms a clock of 25 frames per second would have moved on by only one.
    setDisplayRateQuery([] { return 50; });   // a faster display still gets one picture a frame
    for (int frame = 11; frame <= 13; ++frame) {
        CClock::advanceMs(20);
        clip.Step();
        EXPECT_EQ(clip.getFrameIndex(), frame);
    }
}

TEST_F(VideoClipTest, AviFramesFollowTheWallClock)
{
    const Clip c = need(blueAviPcm());
    CClock::setManual(true);
    CVideoClip clip;
    clip.setAudioEnabled(false);
    ASSERT_TRUE(clip.Open(c.path.c_str(), false));
    clip.Play();
    struct Step { int advanceMs; int frame; bool newFrame; };
    // The advances add up to 0, 39, 40, 50, 450 and 1010 ms, and the frame is that time divided by
    // 40, rounded down: 450 / 40 gives 11, so frames 2 to 10 are passed over. 1010 / 40 gives 25,
    // one past the last index, 24.
    const Step steps[] = {
        {   0,  0, false },   // frame 0 is already shown
        {  39,  0, false },
        {   1,  1, true  },
        {  10,  1, false },
        { 400, 11, true  },
        { 560, 25, false },   // at the end: finished
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        CClock::advanceMs(s.advanceMs);
        clip.Step();
        // Once the clip has finished, index and pixels are not compared, so the last row counts
        // only through the checks after the loop.
        if (!clip.isFinished()) {
            EXPECT_EQ(clip.getFrameIndex(), s.frame);
            EXPECT_EQ(clip.FramePixels() != nullptr, s.newFrame);
        }
    }
    EXPECT_TRUE(clip.isFinished());
    // Nobody called Stop: reaching the end has to end the playing state by itself.
    EXPECT_FALSE(clip.isPlaying());
}

TEST_F(VideoClipTest, SeekWorksOnAviOnly)
{
    CVideoClip mpeg;
    // The temporary Clip lives until the end of this statement, so its path stays valid during the
    // call.
    ASSERT_TRUE(mpeg.Open(need(redMpeg1()).path.c_str(), false));
    EXPECT_FALSE(mpeg.Seek(3));

    CVideoClip avi;
    avi.setAudioEnabled(false);
    ASSERT_TRUE(avi.Open(need(patternAviMp3()).path.c_str(), false));
    avi.Play();
    struct Case { int frame; bool shown; bool finished; };
    // With 41 frames the last index is 40, so seeking to 41 shows nothing and finishes the clip.
    // The rows share one clip and their order matters: each seek starts from where the one before
    // ended.
    const Case cases[] = {
        { 20, true,  false },
        {  3, true,  false },   // backwards
        {  1, true,  false },   // the empty frame repeats frame 0
        { 40, true,  false },
        { 41, false, true  },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(avi.Seek(c.frame), c.shown);
        // Play was called once before the loop, so it is the first seek that has to end playing.
        // The later rows check that seeking does not start it again.
        EXPECT_FALSE(avi.isPlaying());
        EXPECT_EQ(avi.isFinished(), c.finished);
        if (c.shown) {
            EXPECT_EQ(avi.getFrameIndex(), c.frame);
            EXPECT_NE(avi.FramePixels(), nullptr);
        }
    }
}

TEST_F(VideoClipTest, StopGoesBackToTheFirstMpegPicture)
{
    CVideoClip clip;
    // The moving test pattern is needed here. With the plain red clip every picture looks alike
    // and the comparisons below would prove nothing.
    ASSERT_TRUE(clip.Open(need(patternMpeg2()).path.c_str(), true));
    const std::vector<std::uint8_t> first = firstFrameArgb(clip);
    for (int i = 0; i < 10; ++i)
        clip.Step();
    // Makes sure that the picture really changed, or the last comparison would pass even if Stop
    // did nothing.
    EXPECT_NE(firstFrameArgb(clip), first);
    clip.Stop();
    EXPECT_EQ(clip.getFrameIndex(), 0);
    // No step comes after Stop, so Stop itself must have brought the first picture back.
    EXPECT_EQ(firstFrameArgb(clip), first);
}

TEST_F(VideoClipTest, AviSoundPlaysThroughTheAudioDevice)
{
    struct Case { int deviceKind; Clip clip; CAviAudio::Kind kind; };
    const Case cases[] = {
        { 2, need(blueAviPcm()),    CAviAudio::Kind::Pcm },
        { 3, need(blueAviPcm()),    CAviAudio::Kind::Pcm },   // streamed by the wave output
        { 2, need(patternAviMp3()), CAviAudio::Kind::Mp3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.path + " on device kind " + std::to_string(c.deviceKind));
        // The device has to be open before the clip plays, and each row opens it anew with its own
        // kind. If an ASSERT leaves the loop early, TearDown closes it.
        ASSERT_TRUE(AudioDevice::get().open(c.deviceKind));
        CVideoClip clip;
        ASSERT_TRUE(clip.Open(c.clip.path.c_str(), true));
        EXPECT_EQ(clip.getAudioKind(), c.kind);
        clip.Play();
        // Real time runs in this test and the clips last only 1 to 1.6 seconds, so the playing
        // checks follow directly after the first step.
        clip.Step();
        EXPECT_TRUE(clip.isPlaying());
        EXPECT_TRUE(clip.isSoundPlaying());
        clip.Stop();
        EXPECT_FALSE(clip.isSoundPlaying());
        // The clip is closed before the device, so that its sound is given up while the device is
        // still there.
        clip.Close();
        EXPECT_EQ(clip.getAudioKind(), CAviAudio::Kind::None);
        AudioDevice::get().close();
    }
}
