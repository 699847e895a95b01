// The kinds table and the ending tests behind MediaKindOf.
#include "media/MediaKind.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace {

// One row of the test table. A null ending marks the row that is decided by isFontFaceLocator()
// instead of by a text comparison.
struct KindEnding {
    MediaKind kind;
    const char* ending;   // compared over its own length only
};

// Test order matters: the first hit decides, so ".x" catches ".xml" and ".tif" catches ".tiff".
inline constexpr std::array<KindEnding, 28> kKindEndings{{
    { MediaKind::Image,     ".image" },
    { MediaKind::Image,     ".jpg" },
    { MediaKind::Image,     ".tga" },
    { MediaKind::Image,     ".png" },
    { MediaKind::Image,     ".tif" },          // ".tiff" too, compared over these four characters
    { MediaKind::Image,     ".gif" },
    { MediaKind::Image,     ".emf" },
    { MediaKind::Image,     ".bmp" },
    { MediaKind::Model,     ".model" },
    { MediaKind::Model,     ".3ds" },
    { MediaKind::Model,     ".mesh" },
    { MediaKind::Model,     ".x" },
    { MediaKind::Model,     ".obj" },
    { MediaKind::Model,     ".md2" },
    { MediaKind::Model,     ".bsp" },
    { MediaKind::Rectangle, ".rectangle3d" },
    { MediaKind::Audio,     ".audio" },
    { MediaKind::Audio,     ".wav" },
    { MediaKind::Audio,     ".mp3" },
    { MediaKind::Video,     ".video" },
    { MediaKind::Video,     ".m1v" },
    { MediaKind::Video,     ".m2v" },
    { MediaKind::Video,     ".mpg" },
    { MediaKind::Video,     ".mpeg" },
    { MediaKind::Video,     ".avi" },
    { MediaKind::Text,      ".ttf" },
    { MediaKind::Text,      ".bitmaptext2d" },
    { MediaKind::Text,      nullptr },         // the locator contains ".ttf::" or ".TTF::"
}};

// Compares each row with the one before it at compile time: Video (4) after Audio (3) passes,
// while an Audio row placed below a Video row stops the build.
constexpr bool kindsInOrder()
{
    for (std::size_t i = 1; i < kKindEndings.size(); ++i)
        if (static_cast<int>(kKindEndings[i].kind) < static_cast<int>(kKindEndings[i - 1].kind))
            return false;
    return true;
}
static_assert(kindsInOrder(), "endings are tested kind by kind, in the order of the kind values");

// Looks through the whole locator, not just its ending, and knows only these two spellings.
bool isFontFaceLocator(const char* locator)
{
    return std::strstr(locator, ".ttf::") != nullptr || std::strstr(locator, ".TTF::") != nullptr;
}

} // namespace

MediaKind MediaKindOf(const char* locator)
{
    if (locator == nullptr)
        return MediaKind::None;
    // Starting from the last dot, "pack.vmz::img/a.PNG" is judged by ".PNG" and is an Image,
    // whatever the package is called.
    const char* ending = std::strrchr(locator, '.');
    if (ending == nullptr)
        return MediaKind::None;
    for (const KindEnding& row : kKindEndings) {
        // This test must come before the comparison, since strlen on the null ending would crash.
        // The row serves face names that hold a dot: "a.ttf::Face.B" has the ending ".B", matches
        // no other row and becomes Text here.
        if (row.ending == nullptr) {
            if (isFontFaceLocator(locator))
                return row.kind;
            continue;
        }
        if (::strncasecmp(ending, row.ending, std::strlen(row.ending)) == 0)
            return row.kind;
    }
    // There is a dot, but no row matched; a locator without one has already returned None.
    return MediaKind::Other;
}

bool endsWithNoCase(const char* text, const char* word)
{
    if (text == nullptr || word == nullptr)
        return false;
    const std::size_t textLength = std::strlen(text);
    const std::size_t wordLength = std::strlen(word);
    // The length test keeps the pointer from landing before text. For "A.PNG" and ".png" the
    // comparison starts at 5 - 4 = 1; an empty word matches any text.
    return textLength >= wordLength && ::strcasecmp(text + textLength - wordLength, word) == 0;
}
