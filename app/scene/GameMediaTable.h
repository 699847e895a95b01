// The game's media table: every picture, sound, video and font object the scene is built from.
#pragma once

#include "media/CMediaLibrary.h"

#include <array>

/// Rows in the table, not counting the closing row whose name is null.
inline constexpr std::size_t kGameMediaRows = 197;
/// Instances the table makes (a row's count, 0 counting as 1).
inline constexpr int kGameMediaInstances = 351;

/// The rows in load order, ended by a row whose name is null. The media library points into it,
/// so it lives for the whole run.
extern const std::array<MediaDescription, kGameMediaRows + 1> kGameMediaTable;
