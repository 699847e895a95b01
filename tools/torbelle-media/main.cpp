// torbelle-media: what the game sees in a sound or clip, its frames as pictures, and playback.
#include "FrameDump.h"
#include "MediaInfo.h"
#include "MediaPlayer.h"

#include "engine/CEngine.h"
#include "media/PackageSettings.h"
#include "media/PasswordFile.h"
#include "tools/common/ToolCommandLine.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs one of three commands on a sound or clip: describe it, decode its frames to pictures, or
// play it. main parses the line, settles the password, and sets the package name, password and
// variables path before runCommand opens any media. runCommand checks the number of words for the
// command and turns the helper's result into an exit status.
constexpr const char* kUsage =
    "usage: torbelle-media [options] COMMAND ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  info FILE         print what the game sees in a sound (.wav, .mp3) or clip (.mpg, .mpeg,\n"
    "                    .m1v, .m2v, .avi): format, length, frame size and frame count\n"
    "  frames CLIP DIR   decode the clip frame by frame into DIR/frame-00000.png onwards, as the\n"
    "                    game copies its frames, and print the number of frames\n"
    "  play FILE         play a sound, or show a clip with its sound in a window (a key or\n"
    "                    closing the window ends it)\n"
    "\n"
    "FILE may be a loose file or a package member (\"data2.vmz::sounds/win.wav\"); a name that is\n"
    "not on disk is looked for in the default package, as the game does.\n"
    "\n"
    "Options:\n"
    "  --package NAME    the default package (default \"data2.vmz\")\n"
    "  --password-file F read the package password from the first line of F\n"
    "  -h, --help        show this text\n"
    "  --version         show the program's name and version\n"
    "\n"
    "Without --password-file the password is TORBELLE_PACKAGE_PASSWORD, else the game's built-in\n"
    "package password. It is never taken from the command line (where other users can see it).\n";

// Each command with the words it needs; a command given with others is a usage error.
int runCommand(const ToolCommandLine& line, const std::vector<std::string>& words, const std::string& password)
{
    // main has already refused an empty list, so there is a first word.
    const std::string& command = words[0];
    if (command == "info")
        return words.size() == 2 ? (printMediaInfo(words[1].c_str(), password.c_str(), stdout) ? 0 : 1)
                                 : line.usageError("info needs one FILE");
    if (command == "frames") {
        if (words.size() != 3)
            return line.usageError("frames needs CLIP and DIR");
        const int frames = dumpClipFrames(words[1].c_str(), password.c_str(), words[2].c_str());
        // Only a negative count is a failure; a clip with no frames prints 0 and succeeds.
        if (frames < 0)
            return 1;
        // The count stands alone on stdout, so a script can read it directly.
        std::printf("%d\n", frames);
        return 0;
    }
    if (command == "play")
        return words.size() == 2 ? (playMedia(words[1].c_str(), password.c_str()) ? 0 : 1) : line.usageError("play needs one FILE");
    return line.usageError("unknown command " + command);
}

} // namespace

int main(int argc, char** argv)
{
    ToolCommandLine line("torbelle-media", kUsage);
    std::string package = "data2.vmz";
    std::string passwordFile;
    std::string passwordOnTheLine;
    std::vector<std::string> words;
    // Registered only so that its use can be answered with a message of its own; the value is
    // never read.
    CLI::Option* const passwordGiven = line.value("--password", passwordOnTheLine);
    line.value("--package", package);
    line.value("--password-file", passwordFile);
    line.words(words);
    // A status here means the program is to end now, with that status; without one the run goes
    // on.
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    // Counts occurrences instead of testing the text, so an empty password given this way is
    // refused as well.
    if (passwordGiven->count() > 0)
        return line.usageError("the password is not taken from the command line: use --password-file F or "
                               "TORBELLE_PACKAGE_PASSWORD");
    if (words.empty())
        return line.usageError("no command given");
    // The starting value, kept when no password file is named.
    std::string password = defaultPackagePassword();
    std::string error;
    // A named file that cannot be read ends the program; it does not fall back to the default
    // password.
    if (!passwordFile.empty() && !readPasswordFile(passwordFile, password, error)) {
        std::fprintf(stderr, "torbelle-media: %s\n", error.c_str());
        return 1;
    }

    // Set for the whole process, for lookups in the default package; the commands also get the
    // same password as an argument.
    SetPackageName(package.c_str());
    SetPackagePassword(password.c_str());
    // Failures the libraries log go to a folder of the tool's own, not beside the media.
    CEngine::get().setPlatformVariablesPath((std::filesystem::temp_directory_path() / "torbelle-media").string());
    return runCommand(line, words, password);
}
