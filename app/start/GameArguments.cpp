// Reading the game program's command line.
#include "app/start/GameArguments.h"

#include <cstdlib>
#include <string_view>

namespace {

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
  -shots=DIR        save one screenshot of each of these moments into DIR, as it comes:
                    attract.png (attract once it has settled), spin.png (the reels at full
                    speed), win.png (a win's presentation), gamble.png (a gamble turn)
  --help            show this text

Exit status: 0 when the run was asked to end (Exit, the shell's "term", the window closed,
SIGINT or SIGTERM) or its start failed (the error log says why); 3 when the inactivity guard
ended it after five minutes without a play, which a cabinet's shell answers by starting the
game again.

Files: "data2.vmz" (the media package) and "User.ini" in the folder the game starts in; the
journal, settings, saved variables and error log in the variables folder (the shell's
"varsRoot", else "variable" in the starting folder).
)";

bool takes(std::string_view arg, std::string_view prefix, std::string_view& rest)
{
    if (arg.substr(0, prefix.size()) != prefix)
        return false;
    rest = arg.substr(prefix.size());
    return true;
}

} // namespace

GameArguments GameArguments::fromCommandLine(int argc, const char* const* argv)
{
    GameArguments arguments;
    arguments.shell = ShellLinkArguments::fromCommandLine(argc, argv);
    for (int i = 1; i < argc && argv; ++i) {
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
