// torbelle: the game program. The entry point stands in for the application object: it runs
// the engine start, which runs everything else, and ends the process.
#include "app/EngineStart.h"
#include "app/GameArguments.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const GameArguments arguments = GameArguments::fromCommandLine(argc, argv);
    if (arguments.help) {
        std::fputs(gameHelpText(), stdout);
        return 0;
    }
    engineStart(arguments);
    return 0;
}
