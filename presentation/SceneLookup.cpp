// Strict lookups over the media library's registry.
#include "presentation/SceneLookup.h"

#include "log/ErrorLog.h"
#include "media/CMediaLibrary.h"

#include <cstring>
#include <initializer_list>

namespace {

const char* typeName(MediaObjectType type)
{
    switch (type) {
    case MediaObjectType::ImageNode: return "image node";
    case MediaObjectType::ModelNode: return "model node";
    case MediaObjectType::Sound: return "sound";
    case MediaObjectType::Video: return "video";
    case MediaObjectType::Text: return "text";
    case MediaObjectType::BitmapText: return "bitmap text";
    }
    // Reached only by a value outside the cases above, so the log line still gets a word to print.
    return "object";
}

/// The object of the index-th entry named name when its type is one of wanted; null otherwise.
void* findOf(const char* name, int index, std::initializer_list<MediaObjectType> wanted)
{
    if (!name || index < 0)
        return nullptr;
    int seen = 0;
    for (const MediaEntry& entry : CMediaLibrary::get().entries()) {
        // The count rises only when the name matches, because || skips its right side otherwise.
        // For index 1 over entries A, B, A, the first A compares 0 and is passed over, B leaves
        // the count at 1, and the second A is taken.
        if (std::strcmp(entry.name, name) != 0 || seen++ != index)
            continue;
        // An entry without an object still uses up its index, and gives null without a log line.
        if (!entry.object)
            return nullptr;
        for (MediaObjectType type : wanted)
            if (entry.type == type)
                return entry.object;
        // Only the first wanted type is named, so a refusal from findText says "text" although
        // bitmap text would also do.
        logError("Game", "%s %d is a %s, not a %s", name, index, typeName(entry.type), typeName(*wanted.begin()));
        return nullptr;
    }
    return nullptr;
}

} // namespace

CNode2D* findImage(const char* name, int index)
{
    // The cast from void* checks nothing itself; the type list given to findOf is what justifies
    // it, so change the two together.
    return static_cast<CNode2D*>(findOf(name, index, {MediaObjectType::ImageNode}));
}

CNode3D* findModel(const char* name, int index)
{
    return static_cast<CNode3D*>(findOf(name, index, {MediaObjectType::ModelNode}));
}

CAudio* findSound(const char* name, int index)
{
    return static_cast<CAudio*>(findOf(name, index, {MediaObjectType::Sound}));
}

CText2D* findText(const char* name, int index)
{
    return static_cast<CText2D*>(findOf(name, index, {MediaObjectType::Text, MediaObjectType::BitmapText}));
}

CVideoClip* findClip(const char* name, int index)
{
    return static_cast<CVideoClip*>(findOf(name, index, {MediaObjectType::Video}));
}
