// Sounds and clips for the media library.
#include "video/CSoundVideoFactory.h"

#include "audio/SoundFactory.h"
#include "video/VideoFactory.h"

// Passes sound and clip requests on to the functions that build and destroy those objects, and
// reports a rectangle as not loaded.
void* CSoundVideoFactory::makeRectangle(const char*, const char*, bool& loaded)
{
    loaded = false;
    return nullptr;
}

void* CSoundVideoFactory::makeSound(const char* locator, const char* password)
{
    return makeSoundObject(locator, password);
}

void* CSoundVideoFactory::makeVideo(const char* locator, const char* password)
{
    return makeVideoObject(locator, password);
}

// The pointer carries no type, so type must match the call that made the object; other types are
// left alone.
void CSoundVideoFactory::destroy(MediaObjectType type, void* object)
{
    if (type == MediaObjectType::Sound)
        destroySoundObject(object);
    else if (type == MediaObjectType::Video)
        destroyVideoObject(object);
}
