// The engine start: the game start, options, platform attach, journal, saved variables,
// settings and the run flag file, the game main, then the tear-down in reverse.
#pragma once

#include "app/start/RunEnd.h"

struct GameArguments;

/// Runs the whole program; how the run ended, or why its start failed.
RunEnd engineStart(const GameArguments& arguments);

/// Attaches to the platform that option "11" names, then, when that left no platform kind and
/// the user option "PlatformCommunicationProtocols" is present, to the protocol it names.
/// False after one "CEng" log line.
bool attachPlatform();
/// The protocol code of a "PlatformCommunicationProtocols" word, compared without regard to
/// case: "open" 3, "itbox" 1, "gamestec" and "gamesnet" 2, any other 0.
int protocolCodeOf(const char* word);

/// Opens the journal "Journal.dat", loads the saved variables and the game settings.
void openGameStores();
