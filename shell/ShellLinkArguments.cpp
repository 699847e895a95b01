// Reading the shell link's arguments.
#include "shell/ShellLinkArguments.h"

#include <cstdlib>
#include <string_view>

// Matches each argument against two exact, case-sensitive prefixes and overwrites the defaults in
// a local struct, so a setting that is not given keeps its default.
ShellLinkArguments ShellLinkArguments::fromCommandLine(int argc, const char* const* argv)
{
    constexpr std::string_view kServer = "-server=";
    constexpr std::string_view kPort = "-port=";
    ShellLinkArguments arguments;
    for (int i = 1; i < argc && argv; ++i) {
        if (!argv[i])
            continue;
        const std::string_view arg = argv[i];
        // For an argument shorter than the prefix, substr returns just what there is, which
        // compares unequal.
        if (arg.substr(0, kServer.size()) == kServer)
            arguments.server = std::string(arg.substr(kServer.size()));
        else if (arg.substr(0, kPort.size()) == kPort)
            arguments.port = static_cast<int>(std::strtol(argv[i] + kPort.size(), nullptr, 10));
    }
    return arguments;
}
