// Making and destroying the media library's video clips.
#include "video/VideoFactory.h"

#include "media/MediaKind.h"
#include "video/CVideoClip.h"

void* makeVideoObject(const char* locator, const char* password)
{
    auto* clip = new CVideoClip();
    if (locator != nullptr && !endsWithNoCase(locator, ".video"))
        clip->Open(locator, false, password);
    return clip;
}

void destroyVideoObject(void* clip)
{
    delete static_cast<CVideoClip*>(clip);   // the destructor closes it
}
