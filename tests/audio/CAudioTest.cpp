// Sounds on the wave back end: what was really mixed for play, stop, volume, fades and loops.
#include "AudioTestSupport.h"

#include "audio/AudioDevice.h"
#include "audio/CAudio.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace audiotest;

namespace {

// Plays generated tones through CAudio and checks both what the sound reports and what was really
// mixed. A typical test opens the device, starts a Stopwatch and the sound together, notes the
// time of each action, and then calls mixed(), which closes the device and reads the file. The
// first audible sample is taken as the Stopwatch's zero, so the noted times can be looked up in
// the mix. The audio device is shared by the whole process, so the fixture resets its master
// volume before each test and closes it after.
void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Seconds since it was made: what the test did, placed on the mixed output's timeline (whose
// start is the sound's first sample), whatever a busy machine does to the sleeps.
class Stopwatch {
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    // Set on construction, so a Stopwatch must be declared right before play() for its zero to
    // match the sound's first sample.
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Waits for the sound to end by itself; false when it still plays after limit seconds.
bool waitUntilSilent(const CAudio& sound, double limit)
{
    const Stopwatch clock;
    while (sound.isPlaying()) {
        if (clock.seconds() > limit)
            return false;
        // Polling every 20 ms means the return may come that much after the real end.
        sleepSeconds(0.02);
    }
    return true;
}

std::string tone(const char* name) { return (tempFolder() / name).string(); }

// The sound files are made once for the whole suite, while the device is opened by each test that
// needs it and closed after it.
class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This has to come first, because OpenAL Soft reads its settings at the first call of the
        // process.
        useWaveBackEnd();
        writeSineWav(tone("long.wav"), 2, 44100, 3.0);
        writeSineWav(tone("short.wav"), 2, 44100, 0.2);
        writeSineWav(tone("mono.wav"), 1, 22050, 0.5);
        // A format chunk of 18 bytes moves "data" two bytes further on, so a loader that relies on
        // a fixed 44-byte header would miss it.
        writeSineWav(tone("wide-format.wav"), 2, 22050, 0.5, 440.0, 0.5, 18);
        std::ofstream(tone("float.wav"), std::ios::binary) << "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0";
        // An MP3 frame begins with a byte of 0xFF; this file has none, so no frame can be found in
        // it.
        std::ofstream(tone("noise.mp3"), std::ios::binary) << std::string(3000, '\x5a');
        writeSineWav(tone("one.wav"), 2, 44100, 1.0);
        // Without ffmpeg, or when the conversion fails, the flag is false and the MP3 tests skip
        // themselves. The quotes keep the shell from splitting the paths.
        s_haveMp3 = haveFfmpeg() && runFfmpeg("-i '" + tone("one.wav") + "' -b:a 128k '" + tone("tone.mp3") + "'");
    }

    // The master volume outlives a test: one of them sets it to 0, which would lower the sounds of
    // the next.
    void SetUp() override { AudioDevice::get().setMasterVolume(100); }
    void TearDown() override { AudioDevice::get().close(); }

    void openDevice(int kind) { ASSERT_TRUE(AudioDevice::get().open(kind)); }

    // Closes the device, which completes the wave back end's file, and reads what it mixed.
    std::vector<float> mixed()
    {
        AudioDevice::get().close();
        return readMixedLeft();
    }

    // Static because SetUpTestSuite() runs before any fixture object exists.
    static inline bool s_haveMp3 = false;
};

} // namespace

TEST_F(SoundTest, DeviceKindsAndNames)
{
    struct Case { int kind; bool opens; const char* name; bool listener; };
    // Kinds 0 and 4 lie just outside the accepted range 1 to 3; they leave the name empty. Only
    // kind 1 has a listener.
    const Case cases[] = {
        { 1, true,  "DirectSound3D", true  },
        { 2, true,  "DirectSound",   false },
        { 3, true,  "WinMultiMedia", false },
        { 0, false, "",              false },
        { 4, false, "",              false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(AudioDevice::get().open(c.kind), c.opens);
        EXPECT_STREQ(AudioDevice::get().getName(), c.name);
        EXPECT_EQ(AudioDevice::get().hasListener(), c.listener);
        if (!c.opens) {
            EXPECT_NE(CEngine::get().getLastErrorLine().find("Invalid requested driver"), std::string::npos);
        }
        AudioDevice::get().close();
    }
}

TEST_F(SoundTest, OpenAcceptsWaveAndMp3Only)
{
    openDevice(2);
    struct Case { std::string locator; bool opens; CAudio::Type type; bool is3D; };
    // The "(3D)" mark may stand before or after the path. is3D() reports the mark and not the
    // placing, so it is true for the stereo file as well. A file that fails to open leaves the
    // type at None.
    const Case cases[] = {
        { tone("short.wav"),           true,  CAudio::Type::Wave, false },
        { tone("wide-format.wav"),     true,  CAudio::Type::Wave, false },   // "data" found by the search
        { "(3D)" + tone("short.wav"),  true,  CAudio::Type::Wave, true  },   // stereo: loads unplaced
        { tone("mono.wav") + "(3D)",   true,  CAudio::Type::Wave, true  },
        { tone("missing.wav"),         false, CAudio::Type::None, false },
        { tone("float.wav"),           false, CAudio::Type::None, false },
        { tone("noise.mp3"),           false, CAudio::Type::None, false },
        { tone("short.ogg"),           false, CAudio::Type::None, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator);
        CAudio sound;
        EXPECT_EQ(sound.open(c.locator.c_str(), ""), c.opens);
        EXPECT_EQ(sound.getType(), c.type);
        if (c.opens) {
            EXPECT_EQ(sound.is3D(), c.is3D);
        }
    }
}

TEST_F(SoundTest, OpensPackagedSoundsFromMemory)
{
    const std::string folder = tempFolder().string();
    // zip runs inside the folder so that the member is stored as plain "short.wav", the name used
    // after "::" below.
    const std::string command = "cd '" + folder + "' && zip -q -P secret sounds.zip short.wav > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "the zip tool is not installed";
    openDevice(2);
    const std::string member = folder + "/sounds.zip::short.wav";
    CAudio sound;
    EXPECT_TRUE(sound.open(member.c_str(), "secret"));
    // 0.2 s at 44100 frames of 4 bytes each: 35280 bytes.
    EXPECT_EQ(sound.getDataLength(), 44100u * 4 / 5);
    // The same object is opened again without being closed in between.
    EXPECT_TRUE(sound.open(("(3D)" + member).c_str(), "secret"));
    EXPECT_FALSE(sound.open(member.c_str(), "wrong"));
}

TEST_F(SoundTest, WaveSoundWithoutDeviceLoadsSilent)
{
    // No device is opened in this test. Loading still succeeds but leaves an error line, and
    // play() then has no effect.
    CAudio sound;
    EXPECT_TRUE(sound.open(tone("short.wav").c_str(), ""));
    EXPECT_NE(CEngine::get().getLastErrorLine().find("Invalid requested driver"), std::string::npos);
    sound.play();
    EXPECT_FALSE(sound.isPlaying());
}

TEST_F(SoundTest, PlayedSoundIsMixedAndStopSilencesAtOnce)
{
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("long.wav").c_str(), ""));
    const Stopwatch clock;
    sound.play();
    EXPECT_TRUE(sound.isPlaying());
    sleepSeconds(0.4);
    const double stoppedAt = clock.seconds();
    sound.stop();
    EXPECT_FALSE(sound.isPlaying());
    sleepSeconds(0.2);

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    // A sine's mean level is its peak over the square root of 2: 0.5 / 1.414 = 0.354. The first 50
    // ms are left out.
    EXPECT_NEAR(rmsBetween(out, start + 0.05, start + 0.3), 0.354, 0.05);   // a 0.5 sine at full volume
    // The mix may run on up to 0.1 s past the moment stop() was called.
    EXPECT_LT(lastSoundAt(out) - start, stoppedAt + 0.1);
    EXPECT_LT(rmsBetween(out, lastSoundAt(out) + 0.001, start + 10.0), 0.001);
}

TEST_F(SoundTest, HalfVolumeMixesAtAbout0147OfFull)
{
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("long.wav").c_str(), ""));
    const Stopwatch clock;
    sound.play();
    sleepSeconds(0.4);
    const double changedAt = clock.seconds();
    sound.setVolume(50);
    EXPECT_FLOAT_EQ(sound.getAttenuation(), -1666.0f);
    sleepSeconds(0.4);
    const double stoppedAt = clock.seconds();
    sound.stop();

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    // Both windows keep clear of the volume change, ending 50 ms before it and starting 100 ms
    // after, because the noted time is not exact to the sample.
    const double full = rmsBetween(out, start + 0.05, start + changedAt - 0.05);
    const double half = rmsBetween(out, start + changedAt + 0.1, start + stoppedAt - 0.05);
    ASSERT_GT(full, 0.1);
    // Taking the ratio cancels the tone's own level, which leaves the gain of -1666 hundredths of
    // a decibel, 0.147.
    EXPECT_NEAR(half / full, 0.147, 0.01);
}

TEST_F(SoundTest, ListenerDistanceLowersOnlyPlacedSounds)
{
    // A mono tone is needed here, since only mono sounds are placed in space.
    writeSineWav(tone("long-mono.wav"), 1, 44100, 3.0);
    struct Case { std::string locator; double ratio; };
    const Case cases[] = {
        { "(3D)" + tone("long-mono.wav"), 0.1 },   // one over the distance
        { tone("long-mono.wav"),          1.0 },   // not named 3D
        { "(3D)" + tone("long.wav"),      1.0 },   // stereo sounds are never placed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator);
        // Kind 1 is the one with a listener. Each case opens the device afresh because mixed()
        // closes it.
        openDevice(1);
        CAudio sound;
        ASSERT_TRUE(sound.open(c.locator.c_str(), ""));
        const Stopwatch clock;
        sound.play();
        sleepSeconds(0.3);
        const double movedAt = clock.seconds();
        // The listener moves 10 units away, so a placed sound falls to 1 / 10 of its level.
        AudioDevice::get().setListenerPosition(0.0f, 0.0f, 10.0f);
        sleepSeconds(0.3);
        const double stoppedAt = clock.seconds();
        sound.stop();

        const std::vector<float> out = mixed();
        const double start = firstSoundAt(out);
        ASSERT_GE(start, 0.0);
        const double near = rmsBetween(out, start + 0.05, start + movedAt - 0.05);
        ASSERT_GT(near, 0.05);
        const double far = rmsBetween(out, start + movedAt + 0.1, start + stoppedAt - 0.05);
        // The tolerance is a tenth of the expected ratio: 0.01 for the placed sound, 0.1 for the
        // others.
        EXPECT_NEAR(far / near, c.ratio, c.ratio * 0.1);
    }
}

TEST_F(SoundTest, MasterVolumeIsEachNewSoundsStartingVolume)
{
    openDevice(2);
    // Set before the sound is opened, because the sound takes its starting attenuation from it. A
    // master volume of 0 gives -3333 and not the -10000 of a sound's own volume 0.
    AudioDevice::get().setMasterVolume(0);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("short.wav").c_str(), ""));
    EXPECT_FLOAT_EQ(sound.getAttenuation(), -3333.0f);
}

TEST_F(SoundTest, FadeOutEndsInSilenceAfterAboutASecond)
{
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("long.wav").c_str(), ""));
    sound.play();
    sound.fadeOut(1.0f, 100);
    // The test never calls applyFades() itself; the fade has to go on while it merely waits.
    EXPECT_TRUE(waitUntilSilent(sound, 3.0));
    sleepSeconds(0.1);

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    const double early = rmsBetween(out, start + 0.05, start + 0.15);
    // Halfway the gain is about 0.147, and near 0.1 s about 0.68. The ratio of roughly 0.22 lies
    // well between the two bounds.
    const double middle = rmsBetween(out, start + 0.45, start + 0.55);
    EXPECT_LT(middle, early * 0.5);
    EXPECT_GT(middle, early * 0.05);
    // The last step before the end has a gain of about 0.026, so the tone peaks near 0.013. The
    // lower threshold finds that tail reliably, where the default 0.01 is close to it.
    const double ended = lastSoundAt(out, 0.001) - start;
    EXPECT_GT(ended, 0.9);
    EXPECT_LT(ended, 1.3);   // a busy machine may step the fade a little late
}

TEST_F(SoundTest, FadeStepsEvery50Milliseconds)
{
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("long.wav").c_str(), ""));
    // With the manual clock, time moves only through advanceMs(), so each step falls due exactly
    // when the test says.
    CClock::setManual(true);
    sound.playLooping();
    sound.fadeOut(1.0f, 100);
    // One second in steps of 50 ms makes 20 steps of -3333 / 20 = -166.65 each. The first is due
    // at once, so tick 1 already reads -166.65 and tick 19 reads -3166.35.
    for (int tick = 1; tick <= 19; ++tick) {
        AudioDevice::get().applyFades();
        SCOPED_TRACE(tick);
        EXPECT_NEAR(sound.getAttenuation(), -166.65f * tick, 0.05f);
        CClock::advanceMs(49);
        AudioDevice::get().applyFades();   // not due yet
        EXPECT_NEAR(sound.getAttenuation(), -166.65f * tick, 0.05f);
        // The 50th millisecond makes the next step due for the following round.
        CClock::advanceMs(1);
    }
    EXPECT_TRUE(sound.isPlaying());
    // The twentieth step reaches -3333, and with it the fade stops the sound and ends its looping.
    AudioDevice::get().applyFades();
    EXPECT_FLOAT_EQ(sound.getAttenuation(), -3333.0f);
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_FALSE(sound.isLooping());
    // The clock mode is shared by the whole process; left on manual, it would stand still for the
    // tests that follow.
    CClock::setManual(false);
}

TEST_F(SoundTest, LoopingSoundKeepsGoingAndPlayRestarts)
{
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("short.wav").c_str(), ""));
    const Stopwatch clock;
    sound.playLooping();
    // The file lasts 0.2 s, so a sound still playing after 0.5 s must have started over.
    sleepSeconds(0.5);
    EXPECT_TRUE(sound.isPlaying());
    sound.play();   // already playing: starts again from the beginning
    // Positions count bytes: 44100 * 4 / 20 = 8820 is the first 0.05 s of the file.
    EXPECT_LT(sound.getPlayPosition(), 44100u * 4 / 20);
    sleepSeconds(0.3);
    const double stoppedAt = clock.seconds();
    sound.stop();

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    // Well past the 0.2 s of the file, the tone still sounds.
    EXPECT_NEAR(rmsBetween(out, start + 0.25, start + stoppedAt - 0.05), 0.354, 0.05);
}

TEST_F(SoundTest, PausedSoundResumesWhereItStopped)
{
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("long.wav").c_str(), ""));
    const Stopwatch clock;
    sound.play();
    sleepSeconds(0.3);
    const double pausedAt = clock.seconds();
    sound.pause();
    EXPECT_FALSE(sound.isPlaying());
    // Read while the sound is paused, so the value stands still and can be compared after
    // resume().
    const std::uint32_t held = sound.getPlayPosition();
    EXPECT_GT(held, 0u);
    sleepSeconds(0.3);
    const double resumedAt = clock.seconds();
    sound.resume();
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_GE(sound.getPlayPosition(), held);
    sleepSeconds(0.3);
    const double stoppedAt = clock.seconds();
    sound.stop();

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    // The device goes on mixing during the pause, so the pause shows as a silent gap in the file
    // and later times still fit.
    EXPECT_LT(rmsBetween(out, start + pausedAt + 0.05, start + resumedAt - 0.05), 0.01);
    EXPECT_GT(rmsBetween(out, start + resumedAt + 0.1, start + stoppedAt - 0.05), 0.3);
}

TEST_F(SoundTest, WaveOutputStreamsEachSoundOnItsOwnPlayer)
{
    openDevice(3);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("short.wav").c_str(), ""));
    sound.setVolume(0);   // the wave output has no per-sound volume
    const Stopwatch clock;
    sound.playLooping();
    EXPECT_TRUE(sound.isPlaying());
    sleepSeconds(0.5);
    EXPECT_TRUE(sound.isPlaying());
    const double stoppedAt = clock.seconds();
    sound.stop();
    EXPECT_FALSE(sound.isPlaying());
    // This play() follows playLooping() on the same object and must not inherit the looping, or
    // the wait below would run out.
    sound.play();   // once: ends by itself
    EXPECT_TRUE(waitUntilSilent(sound, 2.0));

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    // The full level is expected although the volume was set to 0. The window starts after the
    // file's 0.2 s, so it also shows the looping.
    EXPECT_NEAR(rmsBetween(out, start + 0.25, start + stoppedAt - 0.05), 0.354, 0.05);
}

TEST_F(SoundTest, Mp3PlaysPausesAndEnds)
{
    if (!s_haveMp3)
        GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("tone.mp3").c_str(), ""));
    EXPECT_EQ(sound.getType(), CAudio::Type::Mp3);
    EXPECT_EQ(sound.getFormat().channels, 2);
    const Stopwatch clock;
    sound.play();
    sleepSeconds(0.3);
    EXPECT_TRUE(sound.isPlaying());
    const double pausedAt = clock.seconds();
    sound.pause();
    EXPECT_FALSE(sound.isPlaying());
    sleepSeconds(0.3);
    const double resumedAt = clock.seconds();
    // On a paused MP3 play() carries on from the pause, whereas on a wave sound that is playing it
    // starts from the beginning.
    sound.play();   // resumes
    EXPECT_TRUE(sound.isPlaying());
    sleepSeconds(0.3);
    const double heardAt = clock.seconds();
    // About 0.4 s of the one-second tone are left here, so the limit of 3 s is ample.
    EXPECT_TRUE(waitUntilSilent(sound, 3.0));

    const std::vector<float> out = mixed();
    const double start = firstSoundAt(out);
    ASSERT_GE(start, 0.0);
    EXPECT_GT(rmsBetween(out, start + 0.05, start + pausedAt - 0.05), 0.2);
    // The window opens 0.15 s after the pause, to leave out sound that was still on its way to the
    // mix.
    EXPECT_LT(rmsBetween(out, start + pausedAt + 0.15, start + resumedAt - 0.05), 0.01);
    EXPECT_GT(rmsBetween(out, start + resumedAt + 0.15, start + heardAt), 0.2);
}

TEST_F(SoundTest, Mp3LoopsUntilStopped)
{
    if (!s_haveMp3)
        GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
    openDevice(2);
    CAudio sound;
    ASSERT_TRUE(sound.open(tone("tone.mp3").c_str(), ""));
    sound.playLooping();
    // 1.5 s is longer than the one-second file, so the sound can still be playing only if it
    // loops.
    sleepSeconds(1.5);
    EXPECT_TRUE(sound.isPlaying());
    sound.stop();
    EXPECT_FALSE(sound.isPlaying());
}
