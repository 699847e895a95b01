// torbelle: the game program. The entry point is the application object: it runs the engine
// start, which runs everything else, and ends the process with the run's end as its exit status.
#include "app/start/EngineStart.h"
#include "app/start/GameArguments.h"
#include "engine/CEngine.h"

#include <csignal>
#include <cstdio>

namespace {

// An interrupt or a termination ends the run as the shell's "term" would, so that everything
// is saved and the run flag file removed.
void endRun(int)
{
    CEngine::get().setQuit(true);
}

} // namespace

int main(int argc, char** argv)
{
    const GameArguments arguments = GameArguments::fromCommandLine(argc, argv);
    if (arguments.help) {
        std::fputs(gameHelpText().c_str(), stdout);
        return exitStatusOf(RunEnd::Asked);
    }
    if (arguments.version) {
        std::fputs(gameVersionText().c_str(), stdout);
        return exitStatusOf(RunEnd::Asked);
    }
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "torbelle: %s; see torbelle --help\n", arguments.error.c_str());
        return exitStatusOf(RunEnd::BadCommandLine);
    }
    CEngine::get();   // made before the handlers can reach it
    std::signal(SIGINT, endRun);
    std::signal(SIGTERM, endRun);
    const RunEnd end = engineStart(arguments);
    if (isFailedStart(end))
        std::fputs(failedStartLine(end).c_str(), stderr);
    return exitStatusOf(end);
}
