// The kit's clips: frames drawn here, encoded by the ffmpeg program as MPEG-4 video in AVI.
#pragma once

#include <string>

class Kit;

/// Makes the six clips with the given ffmpeg program; each failure is counted on the kit.
void makeClips(Kit& kit, const std::string& ffmpeg);
