// Making and destroying the media library's sounds.
#include "audio/SoundFactory.h"

#include "audio/CAudio.h"

#include <memory>

void* makeSoundObject(const char* locator, const char* password)
{
    auto sound = std::make_unique<CAudio>();
    if (!sound->open(locator, password))
        return nullptr;
    return sound.release();
}

void destroySoundObject(void* sound)
{
    delete static_cast<CAudio*>(sound);   // the destructor stops and frees it
}
