// The game program's command line: the shell's address and port, the media package's folder,
// desk mode, a frame limit, screenshots, help and version.
#pragma once

#include "shell/ShellLinkArguments.h"

#include <string>

struct GameArguments {
    ShellLinkArguments shell;
    std::string dataFolder;     // "-data=DIR": the folder that holds data2.vmz; empty: found by itself
    std::string deskArgument;   // "-desk" or "-desk=WIDTHxHEIGHT" as given; empty: by the screen's size
    int frames = 0;             // above 0: the run ends after that many drawn frames
    std::string shotsFolder;    // a screenshot of each moment worth keeping goes here
    bool help = false;
    bool version = false;
    std::string error;          // why the command line cannot be used; empty when it can

    /// Later arguments override earlier ones; arguments the game does not know are ignored, as
    /// the shell may pass its own. One the game knows but cannot use (a port that is no port,
    /// an option without its "=value", the tools' "--port" style) fills error with the first.
    static GameArguments fromCommandLine(int argc, const char* const* argv);
};

/// The text of --help, with the exit statuses and where the game keeps its files.
std::string gameHelpText();
/// The text of --version.
std::string gameVersionText();
