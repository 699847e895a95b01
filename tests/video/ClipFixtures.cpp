// Making the test clips with ffmpeg.
#include "ClipFixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace cliptest {

namespace {

struct Cleanup {
    std::filesystem::path path;
    ~Cleanup()
    {
        // With an error code remove_all reports failure without throwing. An exception leaving
        // this destructor at program exit would end the process with an error.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

bool runFfmpeg(const std::string& arguments)
{
    // The argument -nostdin keeps ffmpeg from reading the terminal of the test run, and -y from
    // asking before it overwrites a file.
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

Clip make(const char* name, int width, int height, int frames, const std::string& arguments)
{
    const std::string path = (tempFolder() / name).string();
    // A file that is already there is used again, so ffmpeg runs once for each name. On failure
    // only the path is empty; the sizes stay filled in, so callers must test the path.
    if (!std::filesystem::exists(path) && !runFfmpeg(arguments + " '" + path + "'"))
        return Clip{ "", width, height, frames };
    return Clip{ path, width, height, frames };
}

} // namespace

const std::filesystem::path& tempFolder()
{
    // The static is set up on the first call, so all clips share one folder, and its destructor
    // deletes the folder at exit. mkdtemp writes the final name over the six X characters, so it
    // needs a writable string.
    static const Cleanup folder{ [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "torbelle-clips-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }() };
    return folder.path;
}

bool haveFfmpeg()
{
    // The answer is kept, so the program is started once and not for every test.
    static const bool have = std::system("ffmpeg -version > /dev/null 2>&1") == 0;
    return have;
}

std::string writeTempFile(const char* name, const std::string& bytes)
{
    const std::string path = (tempFolder() / name).string();
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before anyone gets the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string referenceFirstFrameBgr(const Clip& clip)
{
    const std::string path = clip.path + ".bgr";
    // When ffmpeg fails the result is empty, which the caller notices by its size.
    if (!runFfmpeg("-i '" + clip.path + "' -frames:v 1 -f rawvideo -pix_fmt bgr24 '" + path + "'"))
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Clip redMpeg1()
{
    return make("red.m1v", 64, 48, 25,
                "-f lavfi -i color=c=red:size=64x48:rate=25 -frames:v 25 -c:v mpeg1video -q:v 2 -f mpeg1video");
}

Clip patternMpeg2()
{
    return make("PATTERN.MPG", 96, 64, 30,
                "-f lavfi -i testsrc=size=96x64:rate=25 -frames:v 30 -c:v mpeg2video -f mpeg2video");
}

Clip blueAviPcm()
{
    // The sine source has no end of its own; -t 1 cuts it to the length of the video, 25 frames at
    // 25 per second.
    return make("blue.avi", 64, 48, 25,
                "-f lavfi -i color=c=blue:size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=22050 "
                "-frames:v 25 -t 1 -c:v mpeg4 -q:v 2 -c:a pcm_s16le");
}

Clip patternAviMp3()
{
    return make("pattern-mp3.avi", 80, 48, 41,
                "-f lavfi -i testsrc=size=80x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                "-frames:v 40 -t 1.6 -c:v mpeg4 -c:a libmp3lame -b:a 64k");   // 41 frames: the muxer adds an empty one
}

} // namespace cliptest
