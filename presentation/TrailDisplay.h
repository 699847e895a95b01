// The feature trail on the top screen: lamps, sparks, blasts, the held lamp and the nudge counter.
#pragma once

/// Redraws the trail from the play record at once.
void refreshTrail();
/// Before-frame callback of the video device: animates the trail toward the play record.
bool updateTrailDisplay();
/// Forgets what the display has shown, as at start-up (a scene built afresh).
void resetTrailDisplay();
