// "torbelle-media frames": a clip decoded into numbered PNG files as the game sees its frames.
#pragma once

/// Writes "frame-00000.png" onwards into folder (made when missing) and returns the count, or
/// -1 (with the reason on stderr) when the clip does not open or a file cannot be written.
int dumpClipFrames(const char* locator, const char* password, const char* folder);
