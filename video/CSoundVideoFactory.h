// The media library's maker of sounds and video clips; the graphics factory hands these rows on.
#pragma once

#include "media/IMediaFactory.h"

/// Makes "Sound#" rows into CAudio objects and clip rows into CVideoClip objects; every other
/// kind makes nothing (the graphics factory makes those).
class CSoundVideoFactory : public IMediaFactory {
public:
    void* makeImage(const char*, const char*, int, float, float) override { return nullptr; }
    void* makeModel(const char*, const char*) override { return nullptr; }
    void* makeRectangle(const char*, const char*, bool& loaded) override;
    void* makeSound(const char* locator, const char* password) override;
    void* makeVideo(const char* locator, const char* password) override;
    void* makeText(const char*, int) override { return nullptr; }
    void* makeBitmapText(const char*, const char*, const char*) override { return nullptr; }
    void destroy(MediaObjectType type, void* object) override;
};
