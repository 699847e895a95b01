// The media library's video objects: made for ".video" and clip rows, closed at unload.
#pragma once

/// A CVideoClip opened on the locator (kept even when the clip does not open); a null locator
/// or one ending in ".video" gives an empty clip for the game to open later.
void* makeVideoObject(const char* locator, const char* password);
/// Closes and frees a clip made above.
void destroyVideoObject(void* clip);
