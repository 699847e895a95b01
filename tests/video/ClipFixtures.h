// Test clips made with the ffmpeg command-line tool into a temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace cliptest {

/// The clips of the tests; each is made on first use. Empty when ffmpeg cannot make it.
struct Clip {
    std::string path;
    int width;
    int height;
    int frames;
};

/// 25 red frames of 64 x 48, MPEG-1.
Clip redMpeg1();
/// 30 test-pattern frames of 96 x 64, MPEG-2, named with a capital ".MPG".
Clip patternMpeg2();
/// 25 blue frames of 64 x 48 at 25 per second, MPEG-4 video with 16-bit PCM sound.
Clip blueAviPcm();
/// 40 test-pattern pictures of 80 x 48 at 25 per second in 41 frames (the AVI muxer puts an
/// empty frame, which repeats the one before, near the start), MPEG-4 video with MP3 sound.
Clip patternAviMp3();

/// The clip's first picture as ffmpeg decodes it: B, G, R bytes, top row first.
std::string referenceFirstFrameBgr(const Clip& clip);

const std::filesystem::path& tempFolder();
bool haveFfmpeg();
/// Writes text to a file in the temporary folder; its path.
std::string writeTempFile(const char* name, const std::string& bytes);

} // namespace cliptest
