// torbelle-media on clips made by ffmpeg: the frame counts and sizes that ffprobe reports.
#include "ClipFixtures.h"

#include "media/CRarWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/wait.h>

using namespace cliptest;

namespace {

// The path comes from the build directory given at compile time. The tool may not have been built,
// so each test checks that it exists and otherwise skips.
const std::string kTool = std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle-media";

// What a shell command line prints on its standard output, and its exit status (-1 when it
// could not run or was killed).
std::string capture(const std::string& commandLine, int& status)
{
    std::string out;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    std::array<char, 512> buffer{};
    // fgets takes at most 511 characters at a time, so a longer line arrives in pieces that are
    // joined again. Reading to the end before pclose keeps the command from blocking on a full
    // pipe.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        out += buffer.data();
    // pclose returns a wait status, not the exit code: on Linux an exit code of 1 arrives as 256
    // and has to be unpacked.
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Standard output of a command.
std::string run(const std::string& command, int& status)
{
    return capture(command + " 2>/dev/null", status);
}

// Standard output and standard error of a command together.
std::string runAll(const std::string& command, int& status)
{
    // The parentheses make the redirection cover the whole command line. Without them only the
    // last command of a pipe would have its error output captured.
    return capture("(" + command + ") 2>&1", status);
}

// A mono 8 kHz 16-bit wave of four samples.
std::string tinyWave()
{
    // Writes the lowest byte first, as RIFF files need: 8000 is 0x1F40 and becomes 40 1F 00 00.
    const auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The RIFF size leaves out its own first eight bytes: 36 bytes of header and 8 of samples. The
    // byte rate is 8000 samples of 2 bytes, 16000, and must change together with the rate or the
    // sample size.
    return "RIFF" + le(36 + 8, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4)
        + le(2, 2) + le(16, 2) + "data" + le(8, 4) + std::string(8, '\0');
}

int ffprobeFrames(const Clip& clip)
{
    int status = 0;
    // With -count_frames ffprobe decodes the stream and counts, so the number does not rest on
    // what the file header claims.
    const std::string out = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 '" + clip.path + "'", status);
    // The caller demands a count above 0, so -1 for a failed command cannot pass as a result.
    return status == 0 ? std::atoi(out.c_str()) : -1;
}

} // namespace

TEST(MediaToolTest, FramesGivesTheCountsFfprobeReports)
{
    if (!haveFfmpeg() || !std::filesystem::exists(kTool))
        GTEST_SKIP() << "needs ffmpeg and the torbelle-media tool";
    const Clip clips[] = { redMpeg1(), patternMpeg2(), blueAviPcm() };
    for (const Clip& clip : clips) {
        SCOPED_TRACE(clip.path);
        ASSERT_FALSE(clip.path.empty());
        const int expected = ffprobeFrames(clip);
        ASSERT_GT(expected, 0);
        // Each clip gets a folder named after its file, such as red.m1v-frames, so that pictures
        // of one clip cannot satisfy the checks of another.
        const std::filesystem::path folder = tempFolder() / (std::filesystem::path(clip.path).filename().string() + "-frames");
        int status = 0;
        const std::string out = run("'" + kTool + "' frames '" + clip.path + "' '" + folder.string() + "'", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::atoi(out.c_str()), expected);
        EXPECT_TRUE(std::filesystem::exists(folder / "frame-00000.png"));
        char last[32];
        // The pictures are numbered from 0, so 25 frames end with frame-00024.png.
        std::snprintf(last, sizeof last, "frame-%05d.png", expected - 1);
        EXPECT_TRUE(std::filesystem::exists(folder / last));

        const std::string info = run("'" + kTool + "' info '" + clip.path + "'", status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(info.find("frame size: " + std::to_string(clip.width) + " x " + std::to_string(clip.height)), std::string::npos);
        EXPECT_NE(info.find("frames: " + std::to_string(expected)), std::string::npos);
    }
}

TEST(MediaToolTest, RefusesWhatItCannotRead)
{
    if (!std::filesystem::exists(kTool))
        GTEST_SKIP() << "needs the torbelle-media tool";
    const std::string text = writeTempFile("notes.txt", "hello");
    // Covers an unsupported kind of file, missing files for both commands, a command without its
    // arguments and an unknown option. Paths are in single quotes because the line goes through
    // the shell.
    const std::string commands[] = {
        "info '" + text + "'",
        "info '" + (tempFolder() / "missing.wav").string() + "'",
        "frames '" + (tempFolder() / "missing.m1v").string() + "' '" + tempFolder().string() + "/none'",
        "frames",
        "--bogus info x.wav",
    };
    for (const std::string& arguments : commands) {
        SCOPED_TRACE(arguments);
        int status = 0;
        run("'" + kTool + "' " + arguments, status);
        EXPECT_NE(status, 0);
    }
    int status = 0;
    // The help text has to come on standard output, since run throws the error output away, and
    // asking for it counts as success.
    EXPECT_NE(run("'" + kTool + "' --help", status).find("usage:"), std::string::npos);
    EXPECT_EQ(status, 0);
}

TEST(MediaToolTest, PackagePasswordNeverOnTheCommandLineAndEachFailureSaysWhich)
{
    if (!std::filesystem::exists(kTool))
        GTEST_SKIP() << "needs the torbelle-media tool";
    const std::string package = (tempFolder() / "sounds.vmz").string();
    {
        // The block destroys the writer before any command runs, so the tool reads a finished
        // package.
        CRarWriter writer;
        ASSERT_TRUE(writer.open(package, "right", RarWriteOptions{}));
        const std::string wave = tinyWave();
        ASSERT_TRUE(writer.addFile("beep.wav", MediaBytes(wave.begin(), wave.end()), 0));
        ASSERT_TRUE(writer.finish());
    }
    // The file ends with a newline that is not part of the password, so the tool must strip it to
    // open the package.
    const std::string right = writeTempFile("right-password", "right\n");
    const std::string missing = (tempFolder() / "missing.vmz").string();
    const std::string tool = "'" + kTool + "' --package '" + package + "' ";
    struct Case { std::string command; int status; std::string says; };
    // Status 1 stands for a failed read and 2 for wrong usage. A variable set in front of a
    // command holds for that command alone, so the password does not carry over to the next row.
    // In the last row the status is the tool's, as a pipe reports its last command.
    const Case cases[] = {
        { tool + "--password-file '" + right + "' info beep.wav",           0, "kind: wave sound" },
        { "TORBELLE_PACKAGE_PASSWORD=right " + tool + "info beep.wav",       0, "kind: wave sound" },
        { "TORBELLE_PACKAGE_PASSWORD=wrong " + tool + "info beep.wav",       1, "wrong password for " + package },
        { "TORBELLE_PACKAGE_PASSWORD=right " + tool + "info other.wav",      1, "no member other.wav in " + package },
        { "TORBELLE_PACKAGE_PASSWORD=right '" + kTool + "' info '" + missing + "::beep.wav'", 1, "no package " + missing },
        { tool + "--password right info beep.wav",                           2, "not taken from the command line" },
        { tool + "--password-file '" + right + "-missing' info beep.wav",   1, "cannot read the password file" },
        { tool + "--password-file '" + tempFolder().string() + "' info beep.wav", 1, ": Is a directory" },
        { "echo right | " + tool + "--password-file /dev/stdin info beep.wav", 0, "kind: wave sound" },   // a pipe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        int status = 0;
        // Error output is captured too, because the texts looked for include failure messages.
        const std::string out = runAll(c.command, status);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}
