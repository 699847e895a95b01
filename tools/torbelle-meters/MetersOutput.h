// The meters tool's two views of what it read: readable tables and one JSON object.
#pragma once

#include "tools/torbelle-meters/MetersData.h"

#include <cstdio>

/// Journal, statistics and saved variables as tables; a missing or rejected file says so in place.
void printTables(const MetersData& data, std::FILE* out);
/// {"journal": …, "settings": …, "saved": …}; a part whose file was missing or rejected is null.
void printJson(const MetersData& data, std::FILE* out);
