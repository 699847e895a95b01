// "torbelle-media info": what the program sees in a sound or a clip.
#pragma once

#include <cstdio>

/// Prints the format, length, frame size and count of a sound or clip; false (with the reason
/// on stderr) when the program could not use it.
bool printMediaInfo(const char* locator, const char* password, std::FILE* out);
