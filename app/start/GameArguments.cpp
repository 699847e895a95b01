// Reading the game program's command line.
#include "app/start/GameArguments.h"

#include "app/start/RunEnd.h"
#include "engine/Version.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

// Turns the command line into a GameArguments and supplies the texts for help and version.
// fromCommandLine passes each argument through problemWith, which checks it against the
// kValueOptions table, and then through a chain of comparisons that stores the values; the shell's
// address and port are read separately by ShellLinkArguments. Checking and storing are
// independent: a bad value is reported in error but does not stop the loop, so the caller has to
// look at error before using the rest. A new option with a value needs both a table row and a
// place that stores it.
const char* const kUsage = R"(Usage: torbelle [options]

The Torbelle fruit machine. It speaks to the cabinet's shell over TCP; with no shell listening
it plays against a built-in responder with a local wallet. To play on a development machine,
start the cabinet simulator first (build/bin/torbelle-cabinet) and then the game, or run
scripts/run, which does both.

Options (one dash, the value after "="):
  -server=ADDRESS   the shell's IPv4 address (default 127.0.0.1)
  -port=N           the shell's port, 1 to 65535 (default 6669)
  -data=DIR         the folder that holds the media package data2.vmz; without it, the
                    folder the game starts in when data2.vmz is there, else the one beside
                    the program (PREFIX/share/torbelle when installed, BUILD/game when built)
  -desk             a scaled window 900 pixels high instead of the two-screen cabinet window
  -desk=WxH         a scaled window of that size; without either, a screen smaller than
                    1024 x 1536 gets a scaled window that fits
  -frames=N         end the run after N drawn frames, as the shell's "term" would, and print
                    how long the first frame took
  -shots=DIR        save one screenshot of each of these moments into DIR, as it comes:
                    attract.png (attract once it has settled), spin.png (the reels at full
                    speed), win.png (a win's presentation), gamble.png (a gamble turn)
  --help            show this text
  --version         show the version

)";

// Opens with a line break, which sets it off from the exit status table that gameHelpText puts
// before it.
const char* const kFiles = R"(
A start that fails prints one line on standard error: the reason and the error log's path.
Without a sound device, run the game with ALSOFT_DRIVERS=null.

Files:
  data2.vmz    the media package (see -data); loose files in the starting folder override
               its members
  User.ini     the operator's options, in the folder the game starts in
  variables    the journal, settings, saved variables and the error log output/error.txt:
               the folder the shell names ("varsRoot"); against the built-in responder
               $XDG_STATE_HOME/torbelle/StatisticProfile/live (XDG_STATE_HOME defaults to
               ~/.local/state); before either, "variable" in the starting folder
  registry     the one-game-per-machine registration, $XDG_CONFIG_HOME/torbelle/registry
               (XDG_CONFIG_HOME defaults to ~/.config)
)";

/// An option the game reads as "-NAME=VALUE"; usable tells a value it can use.
struct ValueOption {
    // Without dashes; problemWith puts them on.
    std::string_view name;
    std::string_view form;   // as the error shows it
    // Gets the text after the equals sign, which may be empty.
    bool (*usable)(std::string_view value);
};

bool wholeNumber(std::string_view text, long& value)
{
    // from_chars stops at the first character that is no digit, so end must reach the end of the
    // text: "80a" is refused, as are "+80" and " 80". A minus sign is accepted, which leaves the
    // range to the callers.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool anyText(std::string_view) { return true; }
bool notEmpty(std::string_view value) { return !value.empty(); }

bool isPort(std::string_view value)
{
    long port = 0;
    return wholeNumber(value, port) && port >= 1 && port <= 65535;
}

bool isFrameCount(std::string_view value)
{
    long frames = 0;
    // Zero is allowed and sets no limit; the upper bound keeps the number within the int that
    // later holds it.
    return wholeNumber(value, frames) && frames >= 0 && frames <= 1'000'000'000;
}

bool isFolder(std::string_view value)
{
    std::error_code error;
    // The overload with an error_code makes a path that cannot be examined count as no folder
    // instead of throwing.
    return !value.empty() && std::filesystem::is_directory(std::string(value), error);
}

bool isDeskSize(std::string_view value)
{
    // Split at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
    // is no whole number.
    const std::size_t x = value.find('x');
    long width = 0, height = 0;
    return x != std::string_view::npos && wholeNumber(value.substr(0, x), width) &&
           wholeNumber(value.substr(x + 1), height) && width > 0 && height > 0;
}

constexpr std::array<ValueOption, 6> kValueOptions{{
    { "server", "-server=ADDRESS",                            &anyText },
    { "port",   "-port=N with N a whole number from 1 to 65535", &isPort },
    { "data",   "-data=DIR with DIR an existing folder",      &isFolder },
    { "desk",   "-desk or -desk=WIDTHxHEIGHT",                &isDeskSize },
    { "frames", "-frames=N with N a whole number",            &isFrameCount },
    { "shots",  "-shots=DIR",                                 &notEmpty },
}};

bool takes(std::string_view arg, std::string_view prefix, std::string_view& rest)
{
    // substr clamps to the length of arg, so an argument shorter than the prefix simply compares
    // unequal.
    if (arg.substr(0, prefix.size()) != prefix)
        return false;
    // A view into arg, valid only as long as the text behind arg.
    rest = arg.substr(prefix.size());
    return true;
}

/// Why arg, naming one of the game's options, cannot be used; empty when it can or when it
/// names none of them (the shell's own arguments pass).
std::string problemWith(std::string_view arg)
{
    for (const ValueOption& option : kValueOptions) {
        const std::string doubleDashed = std::string("--").append(option.name);
        // Drops the first dash: "--port" becomes "-port". The view points into doubleDashed, which
        // has to stay alive beside it.
        const std::string_view dashed = std::string_view(doubleDashed).substr(1);
        std::string_view value;
        // Requiring nothing or an equals sign after the name lets longer words such as
        // "--portable" pass as arguments the game does not know.
        if (takes(arg, doubleDashed, value) && (value.empty() || value[0] == '='))
            return std::string(arg) + ": the game takes " + std::string(option.form) + " (one dash, the value after \"=\")";
        // A bare "-desk" is complete by itself; the other options in the table need a value.
        if (arg == dashed && option.name != "desk")
            return std::string(arg) + " needs its value: " + std::string(option.form);
        // For "-port=70000" value is "=70000", and isPort refuses the 70000 after the sign.
        if (takes(arg, dashed, value) && !value.empty() && value[0] == '=' && !option.usable(value.substr(1)))
            return std::string(arg) + ": the game takes " + std::string(option.form);
    }
    return {};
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
        // Only the first problem is kept, yet parsing goes on, so a later --help is still seen.
        if (const std::string problem = problemWith(arg); !problem.empty() && arguments.error.empty())
            arguments.error = problem;
        if (arg == "--help" || arg == "-help" || arg == "-h")
            arguments.help = true;
        else if (arg == "--version" || arg == "-version")
            arguments.version = true;
        else if (arg == "-desk" || arg.substr(0, 6) == "-desk=")
            arguments.deskArgument = std::string(arg);
        else if (takes(arg, "-data=", rest))
            arguments.dataFolder = std::string(rest);
        else if (takes(arg, "-frames=", rest))
            std::from_chars(rest.data(), rest.data() + rest.size(), arguments.frames);
        else if (takes(arg, "-shots=", rest))
            arguments.shotsFolder = std::string(rest);
    }
    return arguments;
}

std::string gameHelpText()
{
    return kUsage + std::string("Exit status:\n") + exitStatusTable() + kFiles;
}

std::string gameVersionText()
{
    return std::string("torbelle ") + torbelleVersion() + "\n";
}
