// The shell's address and port from the game's command line ("-server=", "-port=").
#pragma once

#include <string>

struct ShellLinkArguments {
    std::string server = "127.0.0.1";
    int port = 6669;

    /// Later arguments override earlier ones; others are ignored. The rest of "-port=" is read as
    /// a decimal number as far as it goes, so a non-number gives port 0.
    static ShellLinkArguments fromCommandLine(int argc, const char* const* argv);
};
