// Reading the game program's command line.
#include "app/GameArguments.h"

#include <cstdlib>
#include <string_view>

namespace {

// Static text that gameHelpText() hands out by pointer, so a caller has nothing to free. The
// option names here are separate from the parsing below; change both together.
const char* const kHelp = R"(Usage: torbelle [options]

The Torbelle fruit machine. It speaks to the cabinet's shell over TCP; with no shell listening
it plays against a built-in responder with a local wallet. To play on a development machine,
start the cabinet simulator first (build/bin/torbelle-cabinet) and then the game, or run
scripts/run, which does both.

Options:
  -server=ADDRESS   the shell's IPv4 address (default 127.0.0.1)
  -port=N           the shell's port (default 6669)
  -desk             a scaled window 900 pixels high instead of the two-screen cabinet window
  -desk=WxH         a scaled window of that size; without either, a screen smaller than
                    1024 x 1536 gets a scaled window that fits
  -frames=N         end the run after N drawn frames, as the shell's "term" would, and print
                    how long the first frame took
  -shots=DIR        save a screenshot of the first frame and one every 20 seconds into DIR
  --help            show this text

Files: "data2.vmz" (the media package) and "User.ini" in the folder the game starts in; the
journal, settings, saved variables and error log in the variables folder (the shell's
"varsRoot", else "variable" in the starting folder).
)";

// Splits an option from its value: with the prefix "-frames=", the argument "-frames=12" leaves
// "12" in rest. On a mismatch rest is untouched. The view points into arg's text and lasts no
// longer than that.
bool takes(std::string_view arg, std::string_view prefix, std::string_view& rest)
{
    if (arg.substr(0, prefix.size()) != prefix)
        return false;
    rest = arg.substr(prefix.size());
    return true;
}

} // namespace

// The loop passes over arguments it does not know, and an option repeated there keeps its last
// value. A frame count is read as far as its digits go: "12x" gives 12 and "x" gives 0.
GameArguments GameArguments::fromCommandLine(int argc, const char* const* argv)
{
    GameArguments arguments;
    // The shell link picks its own options out of the same command line.
    arguments.shell = ShellLinkArguments::fromCommandLine(argc, argv);
    for (int i = 1; i < argc && argv; ++i) {
        // A string_view must not be built from a null pointer.
        if (!argv[i])
            continue;
        const std::string_view arg = argv[i];
        std::string_view rest;
        if (arg == "--help" || arg == "-help" || arg == "-h")
            arguments.help = true;
        else if (arg == "-desk" || arg.substr(0, 6) == "-desk=")
            arguments.deskArgument = std::string(arg);
        else if (takes(arg, "-frames=", rest))
            arguments.frames = static_cast<int>(std::strtol(std::string(rest).c_str(), nullptr, 10));
        else if (takes(arg, "-shots=", rest))
            arguments.shotsFolder = std::string(rest);
    }
    return arguments;
}

const char* gameHelpText()
{
    return kHelp;
}
