// The display's frame rate as the video clips see it: the frames counted in the last second.
#pragma once

/// Answers the frames the display showed in the last whole second (0 when not yet known).
using DisplayRateQuery = int (*)();

/// The video device installs its counter here; clips pace MPEG pictures by it.
void setDisplayRateQuery(DisplayRateQuery query);
/// The installed counter's answer, or 25 frames per second when there is none or it knows none.
int displayFramesPerSecond();
