// Rows of the game's media table picked by name, for tests that load only the objects they use.
#pragma once

#include "media/CMediaLibrary.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace scenetest {

/// The rows of the game's media table with those names, in table order (so instance numbers are
/// the game's), ended by a null row. A name ending in '*' takes every row whose name begins with
/// the rest ("Sound#*"). The library points into the rows: they must outlive what it loads.
std::vector<MediaDescription> gameMediaRows(std::initializer_list<std::string_view> names);

} // namespace scenetest
