// The game program's command line: the shell's address and port, desk mode, a frame limit,
// screenshots and help.
#pragma once

#include "shell/ShellLinkArguments.h"

#include <string>

struct GameArguments {
    ShellLinkArguments shell;
    std::string deskArgument;   // "-desk" or "-desk=WIDTHxHEIGHT" as given; empty: by the screen's size
    int frames = 0;             // above 0: the run ends after that many drawn frames
    std::string shotsFolder;    // a screenshot of each moment worth keeping goes here
    bool help = false;

    /// Later arguments override earlier ones; arguments the game does not know are ignored, as
    /// the shell may pass its own.
    static GameArguments fromCommandLine(int argc, const char* const* argv);
};

/// The text of --help.
const char* gameHelpText();
