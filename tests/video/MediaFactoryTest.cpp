// The media library makes real sounds and clips through the sound and video factory.
#include "ClipFixtures.h"

#include "audio/AudioDevice.h"
#include "audio/CAudio.h"
#include "engine/CEngine.h"
#include "media/CMediaLibrary.h"
#include "video/CVideoClip.h"
#include "video/CSoundVideoFactory.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace cliptest;

namespace {

void writeTone(const std::string& path)
{
    // The length 44 must be given, because the header contains zero bytes and a plain string
    // literal would end at the first. It describes 16-bit mono at 22050 Hz.
    std::string bytes("RIFF\x2c\x01\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data\x00\x01\0\0", 44);
    // Matches the data size in the header, bytes 00 01 00 00 or 256, which makes 128 samples of
    // two bytes.
    bytes.append(256, '\x10');
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(MediaFactoryTest, SoundAndVideoRowsMakeRealObjects)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    CEngine::get().setPlatformVariablesPath((tempFolder() / "variable").string());
    // Comes before the library loads its table, so that the factory finds an open device when it
    // makes the sounds.
    ASSERT_TRUE(AudioDevice::get().open(2));
    const std::string folder = tempFolder().string();
    writeTone(folder + "/tone.wav");
    const std::string tone = folder + "/tone.wav";
    // No file of this name is written, only tone.wav. The row that uses it must still give sounds.
    const std::string toneAudio = folder + "/tone.audio";
    const std::string missing = folder + "/missing.wav";
    const std::string clipPath = redMpeg1().path;
    ASSERT_FALSE(clipPath.empty());

    // The rows hold bare pointers into the strings above, which must therefore outlive the
    // library's use of them. The row of null pointers ends the table.
    const MediaDescription table[] = {
        { "Sound#Tone",    tone.c_str(),      0, 0, 0, 0, 0, {} },
        { "Sound#Again",   toneAudio.c_str(), 2, 0, 0, 0, 0, {} },
        { "Sound#Missing", missing.c_str(),   0, 0, 0, 0, 0, {} },
        { "Video#Control", ".video",          0, 0, 0, 0, 0, {} },
        { "Video#Clip",    clipPath.c_str(),  0, 0, 0, 0, 0, {} },
        { nullptr,         nullptr,           0, 0, 0, 0, 0, {} },
    };
    // Declared before the library, so it is destroyed after it; the library is given only a
    // pointer to the factory.
    CSoundVideoFactory factory;
    CMediaLibrary library;
    library.setFactory(&factory);
    library.Load(table, false);

    auto* sound = static_cast<CAudio*>(library.Lookup("Sound#Tone", 0));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getType(), CAudio::Type::Wave);
    EXPECT_NE(library.Lookup("Sound#Again", 1), nullptr);
    // The row asks for 2, so the indices 0 and 1 must give two separate objects, not the same one
    // twice.
    EXPECT_NE(library.Lookup("Sound#Again", 1), library.Lookup("Sound#Again", 0));
    const auto& entries = library.entries();
    // The entry itself is searched for because a sound that could not be loaded keeps its place in
    // the list, with a null object.
    const auto missingEntry = std::find_if(entries.begin(), entries.end(),
                                           [](const MediaEntry& e) { return std::string(e.name) == "Sound#Missing"; });
    ASSERT_NE(missingEntry, entries.end());
    EXPECT_EQ(missingEntry->object, nullptr);

    // A row that names only an extension still makes a clip object, one with nothing open in it.
    auto* empty = static_cast<CVideoClip*>(library.Lookup("Video#Control", 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isOpen());
    auto* clip = static_cast<CVideoClip*>(library.Lookup("Video#Clip", 0));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isOpen());
    EXPECT_EQ(clip->getWidth(), 64);

    // The sound is started just before unloading, so UnloadAll has to cope with one that was just
    // told to play. The device is closed only after the objects are gone.
    sound->play();
    library.UnloadAll();
    AudioDevice::get().close();
}
