// The media library's sound objects: made for "Sound#" rows, destroyed at unload.
#pragma once

/// A CAudio opened on the locator with the password; null when it cannot be opened.
void* makeSoundObject(const char* locator, const char* password);
/// Stops and frees a sound made above.
void destroySoundObject(void* sound);
