// "torbelle-media play": a sound on the audio device, or a clip in a window of its own.
#pragma once

/// Plays the sound once, or shows the clip (with its sound) until it ends, the window is
/// closed or a key is pressed. False (with the reason on stderr) when it cannot be played.
bool playMedia(const char* locator, const char* password);
