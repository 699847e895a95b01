// The game's fixed tables as JSON, one object per table: each entry names a table, says in a
// line what it holds and writes it from the tables the game itself is built with.
#pragma once

#include "tools/common/ToolJson.h"

#include <array>

struct GameTable {
    const char* name;
    const char* summary;                 // one line for --help
    Json (*make)();                      // the table's value (an object)
};

extern const std::array<GameTable, 15> kGameTables;

/// The table of that name, or null.
const GameTable* findGameTable(const char* name);
