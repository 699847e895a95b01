// Picking rows of the game's media table.
#include "tests/support/GameMediaRows.h"

#include "app/scene/GameMediaTable.h"

#include <algorithm>

namespace scenetest {

namespace {

// Only a '*' at the end is special: "Sound#*" takes "Sound#3", and "*" alone takes every name. A
// name shorter than the prefix simply compares unequal, since substr stops at its end.
bool matches(std::string_view name, std::string_view wanted)
{
    if (!wanted.empty() && wanted.back() == '*')
        return name.substr(0, wanted.size() - 1) == wanted.substr(0, wanted.size() - 1);
    return name == wanted;
}

} // namespace

std::vector<MediaDescription> gameMediaRows(std::initializer_list<std::string_view> names)
{
    std::vector<MediaDescription> rows;
    // Rows without a name are skipped before matching, and a row that fits several wanted names is
    // still added once.
    for (const MediaDescription& row : kGameMediaTable)
        if (row.name && std::any_of(names.begin(), names.end(), [&](std::string_view wanted) { return matches(row.name, wanted); }))
            rows.push_back(row);
    rows.push_back(MediaDescription{});
    return rows;
}

} // namespace scenetest
