// The lengths of the features' clips, measured from the game's own media package by playing
// each clip on the manual clock as the video display plays it, a picture a frame.
#pragma once

#include "app/features/FeatureVideo.h"

#include <optional>
#include <string>

/// The clips the flow waits on, with their lengths in game frames; nothing (one line on stderr)
/// when the package cannot be read or a clip does not play.
std::optional<ClipFrames> measureClipFrames(const std::string& package);
