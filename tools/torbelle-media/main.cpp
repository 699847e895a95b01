// torbelle-media: what the game sees in a sound or clip, its frames as pictures, and playback.
#include "FrameDump.h"
#include "MediaInfo.h"
#include "MediaPlayer.h"

#include "engine/CEngine.h"
#include "media/PackageSettings.h"
#include "media/PasswordFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sorts the command line into options and plain words, sets the package name and password for the
// whole process, then hands the words to printMediaInfo, dumpClipFrames or playMedia. The settings
// come before the command because a name that is not on disk is looked up in the default package.
// The exit status is 0 for success, 1 for a command or password file that failed and 2 for a
// command line that makes no sense.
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
    "\n"
    "Without --password-file the password is TORBELLE_PACKAGE_PASSWORD, else the game's built-in\n"
    "package password. It is never taken from the command line (where other users can see it).\n";

// Returns the status, so main can report and leave in one statement.
int usageError(const char* message)
{
    std::fprintf(stderr, "torbelle-media: %s\n\n%s", message, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string package = "data2.vmz";
    // The starting value; a --password-file option replaces it.
    std::string password = defaultPackagePassword();
    std::vector<const char*> words;
    // Options may stand before, between or after the words. They are handled from left to right,
    // so a mistake ahead of --help is reported and the help text is not reached.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Caught by name so that the user learns what to use instead of getting the plain "unknown
        // option" message.
        if (std::strcmp(argv[i], "--password") == 0)
            return usageError("the password is not taken from the command line: use --password-file F or "
                              "TORBELLE_PACKAGE_PASSWORD");
        const bool isPackage = std::strcmp(argv[i], "--package") == 0;
        // Both options take a value, so they share the test for a missing one. The value is the
        // next argument whatever it looks like, even with a leading dash, and ++i keeps it from
        // being read again as a word.
        if (isPackage || std::strcmp(argv[i], "--password-file") == 0) {
            if (i + 1 >= argc)
                return usageError((std::string(argv[i]) + " needs a value").c_str());
            std::string error;
            if (isPackage) {
                package = argv[++i];
            } else if (!readPasswordFile(argv[++i], password, error)) {
                // An unreadable password file is a failure, not wrong usage: status 1 and no usage
                // text.
                std::fprintf(stderr, "torbelle-media: %s\n", error.c_str());
                return 1;
            }
            continue;
        }
        // A lone "-" is no option and is kept as a word.
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return usageError((std::string("unknown option ") + argv[i]).c_str());
        words.push_back(argv[i]);
    }
    if (words.empty())
        return usageError("no command given");

    // Set once, after the loop, so the last --package or --password-file given counts, wherever it
    // stood.
    SetPackageName(package.c_str());
    SetPackagePassword(password.c_str());
    // Failures the libraries log go to a folder of the tool's own, not beside the media.
    CEngine::get().setPlatformVariablesPath((std::filesystem::temp_directory_path() / "torbelle-media").string());

    const std::string command = words[0];
    // Each command is matched together with its word count, which includes the command itself:
    // info and play need 2, frames needs 3.
    if (command == "info" && words.size() == 2)
        return printMediaInfo(words[1], password.c_str(), stdout) ? 0 : 1;
    if (command == "frames" && words.size() == 3) {
        const int frames = dumpClipFrames(words[1], password.c_str(), words[2]);
        if (frames < 0)
            return 1;
        // The count goes to stdout and progress to stderr, so a script can read the number alone.
        std::printf("%d\n", frames);
        return 0;
    }
    if (command == "play" && words.size() == 2)
        return playMedia(words[1], password.c_str()) ? 0 : 1;
    // Reached by unknown commands and wrong counts alike: "info" on its own is reported with 0
    // argument(s), as the command is not counted.
    return usageError(("cannot understand \"" + command + "\" with " + std::to_string(words.size() - 1) +
                       " argument(s)").c_str());
}
