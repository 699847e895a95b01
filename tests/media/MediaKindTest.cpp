// Media kinds from locator endings: test order, lengths of the endings, font faces.
#include "media/MediaKind.h"

#include <gtest/gtest.h>

TEST(MediaKindTest, KindFollowsTheEndingTable)
{
    struct Case { const char* locator; MediaKind kind; };
    const Case cases[] = {
        { "Background.png",                     MediaKind::Image },
        { "buttons\\Button_Hold_ON.TGA",        MediaKind::Image },
        { "sheet.tiff",                         MediaKind::Image },    // tested as ".tif"
        { "empty.image",                        MediaKind::Image },
        { "data2.vmz::Winplan.jpg",             MediaKind::Image },
        { "Reel.X",                             MediaKind::Model },
        { "Reel.xyz",                           MediaKind::Model },    // ".x" covers two characters only
        { "coin.3ds",                           MediaKind::Model },
        { "Panel.Rectangle3D",                  MediaKind::Rectangle },
        { "Torbelle_PressStart.WAV",            MediaKind::Audio },
        { "Sound.audio",                        MediaKind::Audio },
        { "intro.mpeg",                         MediaKind::Video },
        { "Torbelle_Game.avi",                  MediaKind::Video },
        { "FLAMENN.TTF::FlamencoD",             MediaKind::Text },     // last "." is followed by "TTF::..."
        { "glyphs.tga::0123456789.bitmaptext2d", MediaKind::Text },
        { "font.ttf::Face.x",                   MediaKind::Model },    // model endings are tested before the face rule
        { "Texpack.Tid>>gamble.tga",            MediaKind::Image },    // no separator: an ordinary path
        { "notes.txt",                          MediaKind::Other },
        { "Glass.text2d",                       MediaKind::Other },
        { "NoDotAtAll",                         MediaKind::None },
        { "",                                   MediaKind::None },
        { nullptr,                              MediaKind::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locator != nullptr ? c.locator : "(null)");
        EXPECT_EQ(MediaKindOf(c.locator), c.kind);
    }
}
