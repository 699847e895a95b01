// Reads "Journal.dat", "GameSettings.dat" and "Save.dat" of a folder through the game's own loaders.
#pragma once

#include "tools/torbelle-meters/MetersData.h"

/// Never changes the folder; a loader's log line ends up in the problem text.
MetersData readMeters(const std::string& folder);
