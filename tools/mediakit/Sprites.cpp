// Texture pack entries.
#include "tools/mediakit/Sprites.h"

#include "rules/WinPlan.h"
#include "tools/mediakit/Kit.h"
#include "tools/mediakit/Symbols.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace Palette;

// Draws the small 2D pictures the game looks up by name in its texture pack and hands them to the
// Kit. Each picture is painted with cairo on a Canvas of its own, which is then moved into
// kit.addPackEntry under its entry name, so a canvas must be finished before that call. Two
// helpers make the lettered pictures, one on a framed plate and one on transparency, both
// shrinking the text to the width. Entry names and their numbering are the link to the game, and
// the turned flag marks entries stored a quarter round.
std::unique_ptr<Canvas> textPlate(const std::string& text, int width, int height, Rgb plate, Rgb ink, double size)
{
    auto canvas = std::make_unique<Canvas>(width, height);
    cairo_t* cr = canvas->cr();
    roundedRect(cr, 3, 3, width - 6, height - 6, height / 4.0);
    // The lighter top colour is held at 1 per channel: a plate red of 0.9 would otherwise reach
    // 1.2.
    fillVerticalGradient(cr, 3, height - 3, Rgb{std::fmin(1, plate.r + 0.3), std::fmin(1, plate.g + 0.3), std::fmin(1, plate.b + 0.3)},
                         Rgb{plate.r * 0.5, plate.g * 0.5, plate.b * 0.5}, 0.95);
    // Empties the path, so that nothing left of the plate's outline can join what the frame draws.
    cairo_new_path(cr);
    drawGoldFrame(cr, 3, 3, width - 6, height - 6, height / 4.0, 4);
    // The text gets the width less 28 pixels, 14 a side, to clear the frame: 92 pixels on a
    // 120-pixel tile.
    drawLabel(cr, text, width / 2.0, height / 2.0, fittedSize(cr, text, size, width - 28), ink, kBlack, 2.5);
    return canvas;
}

// Bare outlined text on transparency, for texts the game flies over the reels.
std::unique_ptr<Canvas> bareText(const std::string& text, int width, int height, Rgb ink, double size)
{
    auto canvas = std::make_unique<Canvas>(width, height);
    // Without a frame to clear, 8 pixels a side are enough; they leave room for the outline.
    drawLabel(canvas->cr(), text, width / 2.0, height / 2.0, fittedSize(canvas->cr(), text, size, width - 16), ink, kDeepRed, 4);
    return canvas;
}

// The symbols' flat sprites, named as the game's symbol table names them in the texture pack.
void addFlatSymbols(Kit& kit)
{
    for (const SymbolInfo& symbol : kSymbols) {
        auto canvas = std::make_unique<Canvas>(180, 180);
        // A side of 170 on the 180-pixel canvas leaves 5 pixels clear all round.
        drawSymbol(canvas->cr(), symbolArtOf(static_cast<int>(symbol.id)), 90, 90, 170);
        const std::string locator = symbol.spriteTexture;
        // The entry name is what follows the first ">>", so every spriteTexture has to contain
        // that separator.
        kit.addPackEntry(locator.substr(locator.find(">>") + 2), std::move(canvas));
    }
}

// Frame numbers start at 0 and are padded to five digits, as in "1 POUND SPIN_00000.tga"; the
// game's lookups depend on that exact spelling.
void addCoinSpins(Kit& kit)
{
    for (int pounds = 1; pounds <= 2; ++pounds)
        for (int frame = 0; frame <= 20; ++frame) {
            auto canvas = std::make_unique<Canvas>(96, 96);
            // The 21 frames cover one full turn, 2 pi in steps of pi / 10.5. A frame 21 would
            // equal frame 0, so the loop closes without a doubled picture. Frame 5 is nearly edge
            // on at about 0.07, and frames 6 to 15 are negative, the coin's far half of the turn.
            const double squash = std::cos(frame * M_PI / 10.5);
            // The literals are split after \xA3 because a hex escape takes in every hex digit that
            // follows, and the 1 or 2 would become part of it.
            drawCoin(canvas->cr(), pounds == 1 ? "\xC2\xA3" "1" : "\xC2\xA3" "2", 48, 48, 44, squash, true);
            char entry[64];
            std::snprintf(entry, sizeof entry, "%d POUND SPIN_%05d.tga", pounds, frame);
            // The £2 spin is stored turned, so the turned path of the texture pack is used.
            kit.addPackEntry(entry, std::move(canvas), pounds == 2);
        }
    // Rovi Diraz's coins at rest that carry £4 to £40, turned as the £2 spin is.
    for (int face = 0; face < 19; ++face) {
        auto canvas = std::make_unique<Canvas>(96, 96);
        // Face 0 shows 2 * (0 + 2) = £4 and face 18 shows £40, so the entry number is the face's
        // index, not its amount.
        drawCoin(canvas->cr(), ("\xC2\xA3" + std::to_string(2 * (face + 2))).c_str(), 48, 48, 44, 1.0, true);
        char entry[64];
        std::snprintf(entry, sizeof entry, "COIN FACE_%05d.tga", face);
        kit.addPackEntry(entry, std::move(canvas), true);
    }
}

// Adds the explosion frames, the fuse sparks and the star. Blast entries are named by bare number,
// "1.tga" to "15.tga", so no other entry may use such a name.
void addBlasts(Kit& kit)
{
    for (int frame = 1; frame <= 15; ++frame) {
        auto canvas = std::make_unique<Canvas>(128, 128);
        cairo_t* cr = canvas->cr();
        // The blast grows as it fades: frame 1 has a radius of about 15.5 and opacity 0.94, frame
        // 15 a radius of 64, the half width of the canvas, and opacity 0.15.
        const double t = frame / 15.0, radius = 12 + 52 * t, fade = 1.0 - t * 0.85;
        cairo_pattern_t* fire = cairo_pattern_create_radial(64, 64, 0, 64, 64, radius);
        cairo_pattern_add_color_stop_rgba(fire, 0, 1, 1, 0.8, fade);
        cairo_pattern_add_color_stop_rgba(fire, 0.4, 1, 0.7, 0.1, fade);
        cairo_pattern_add_color_stop_rgba(fire, 0.8, 0.9, 0.15, 0.0, fade * 0.7);
        // The last stop is fully clear, so the fire dissolves at its rim instead of ending in a
        // hard circle.
        cairo_pattern_add_color_stop_rgba(fire, 1, 0.3, 0.0, 0.0, 0);
        cairo_set_source(cr, fire);
        cairo_arc(cr, 64, 64, radius, 0, 2 * M_PI);
        cairo_fill(cr);
        // The context holds its own reference to its source, so this gives up only the one from
        // creation; without it each frame would leak a pattern.
        cairo_pattern_destroy(fire);
        for (int spark = 0; spark < 12; ++spark) {
            // Twelve sparks stand 30 degrees apart just outside the fire, and the ring turns by
            // 0.2 radians from frame to frame.
            const double a = spark * M_PI / 6 + frame * 0.2, r = radius * 1.05;
            setColour(cr, kGold, fade);
            cairo_arc(cr, 64 + r * std::cos(a), 64 + r * std::sin(a), 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        kit.addPackEntry(std::to_string(frame) + ".tga", std::move(canvas));
    }
    for (int fuse = 1; fuse <= 4; ++fuse) {
        auto canvas = std::make_unique<Canvas>(48, 48);
        cairo_t* cr = canvas->cr();
        // Fuse 1 has 7 rays and fuse 4 has 10, each set started at another angle, so the pictures
        // flicker when shown in turn. The rays gather in one path and are stroked together after
        // the loop.
        for (int ray = 0; ray < 6 + fuse; ++ray) {
            const double a = ray * 2 * M_PI / (6 + fuse) + fuse;
            cairo_move_to(cr, 24, 24);
            cairo_line_to(cr, 24 + 22 * std::cos(a), 24 + 22 * std::sin(a));
        }
        setColour(cr, fuse % 2 ? kGold : Rgb{1, 0.6, 0.1});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Drawn last, to cover the point where the rays meet.
        drawLamp(cr, 24, 24, 6, Rgb{1, 0.9, 0.5}, true);
        kit.addPackEntry("fuse" + std::to_string(fuse) + ".tga", std::move(canvas));
    }
    auto star = std::make_unique<Canvas>(64, 64);
    cairo_t* cr = star->cr();
    for (int p = 0; p < 10; ++p) {
        // Ten corners 36 degrees apart alternate between radius 30 and 12, which gives five
        // points. Rows count downwards, so -pi / 2 puts the first tip at the top, at (32, 2).
        const double a = -M_PI / 2 + p * M_PI / 5, r = p % 2 ? 12 : 30;
        if (p == 0)
            cairo_move_to(cr, 32 + r * std::cos(a), 32 + r * std::sin(a));
        else
            cairo_line_to(cr, 32 + r * std::cos(a), 32 + r * std::sin(a));
    }
    cairo_close_path(cr);
    setColour(cr, Rgb{1, 0.95, 0.2});
    cairo_fill(cr);
    kit.addPackEntry("star_yellow copy.tga", std::move(star));
}

// The "you have won" figures. A label is centred on its own ink, so the point is moved down
// until its ink ends where a digit's does: "12.50", not "12\xC2\xB7" "50".
void addFigures(Kit& kit)
{
    static constexpr int kHeight = 96;
    static constexpr double kMiddle = kHeight / 2.0, kSize = 84;
    auto draw = [](const std::string& text, int width, double cy) {
        auto canvas = std::make_unique<Canvas>(width, kHeight);
        drawLabel(canvas->cr(), text, width / 2.0, cy, kSize, kGold, kDeepRed, 4);
        // Cairo may still hold back drawing; inkBottom reads the pixels directly and needs them
        // written.
        cairo_surface_flush(canvas->surface());
        return canvas;
    };
    // Finds the lowest row with any ink by searching upwards from the bottom; an empty picture
    // gives 0. The top 8 bits of a pixel are its alpha, so the outline and faint smoothed edges
    // count too.
    auto inkBottom = [](const Canvas& canvas) {
        const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
        const int stride = cairo_image_surface_get_stride(canvas.surface());
        for (int y = canvas.height() - 1; y >= 0; --y)
            for (int x = 0; x < canvas.width(); ++x)
                if (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24 != 0)
                    return y;
        return 0;
    };
    for (int digit = 0; digit <= 9; ++digit)
        kit.addPackEntry("yhw_" + std::to_string(digit) + ".tga", draw(std::to_string(digit), 72, kMiddle));
    kit.addPackEntry("yhw_pound.tga", draw("\xC2\xA3", 72, kMiddle));
    const int baseline = inkBottom(*draw("1", 72, kMiddle));
    const int pointBottom = inkBottom(*draw(".", 40, kMiddle));
    // Moving the centre moves the ink by the same number of rows. If the digit's ink ended at row
    // 80 and the point's at 55, the point would be drawn at 48 + 25 = 73. The point must be
    // measured at the size it is drawn.
    kit.addPackEntry("yhw_point.tga", draw(".", 40, kMiddle + baseline - pointBottom));
}

void addDodeVuduTiles(Kit& kit)
{
    struct Tile { const char* entry; const char* text; };
    constexpr Tile tiles[] = {
        {"CG_Lose.tga", "LOSE"}, {"CG_50p.tga", "50p"}, {"CG_\xC2\xA3" "1.tga", "\xC2\xA3" "1"},
        {"CG_\xC2\xA3" "2.tga", "\xC2\xA3" "2"}, {"CG_\xC2\xA3" "3.tga", "\xC2\xA3" "3"}, {"CG_\xC2\xA3" "4.tga", "\xC2\xA3" "4"},
        {"CG_\xC2\xA3" "5.tga", "\xC2\xA3" "5"}, {"CG_\xC2\xA3" "8.tga", "\xC2\xA3" "8"}, {"CG_\xC2\xA3" "10.tga", "\xC2\xA3" "10"},
    };
    for (const Tile& t : tiles) {
        // Compared as a std::string, since == on two char pointers would compare addresses, not
        // letters.
        const bool lose = std::string(t.entry) == "CG_Lose.tga";
        kit.addPackEntry(t.entry, textPlate(t.text, 120, 120, lose ? Rgb{0.25, 0.25, 0.3} : Rgb{0.55, 0.1, 0.6}, lose ? kSilver : kGold, 40));
    }
    auto polo = std::make_unique<Canvas>(300, 300);
    cairo_t* cr = polo->cr();
    cairo_arc(cr, 150, 150, 146, 0, 2 * M_PI);
    // The inner circle runs the other way round, so under cairo's default winding rule it cancels
    // the outer one and leaves a hole of radius 60.
    cairo_arc_negative(cr, 150, 150, 60, 2 * M_PI, 0);
    setColour(cr, Rgb{0.45, 0.05, 0.5}, 0.9);
    cairo_fill(cr);
    // A corner radius of 146, half the side of 292, makes the frame a circle.
    drawGoldFrame(cr, 4, 4, 292, 292, 146, 6);
    kit.addPackEntry("CashGrab_Polo.tga", std::move(polo));
}

void addTrailBadges(Kit& kit)
{
    // A red disc with a gold rim and no glow: it sits on a reel face, whose edge would cut a glow square.
    for (int n = 1; n <= 4; ++n) {
        auto canvas = std::make_unique<Canvas>(64, 64);
        cairo_t* cr = canvas->cr();
        // The bright end sits up and to the left of the disc's centre, which makes it look domed.
        cairo_pattern_t* body = cairo_pattern_create_radial(24, 22, 3, 32, 32, 28);
        cairo_pattern_add_color_stop_rgb(body, 0, 1.0, 0.55, 0.5);
        cairo_pattern_add_color_stop_rgb(body, 1, kDeepRed.r, kDeepRed.g, kDeepRed.b);
        cairo_set_source(cr, body);
        cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
        // Keeps the circle in the path for the rim's stroke, which reaches radius 29.5 and so
        // stays inside the 64-pixel canvas.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(body);
        setColour(cr, kGold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        drawLabel(cr, std::to_string(n), 32, 32, 34, kGold, kBlack, 2.5);
        kit.addPackEntry("Reel_Num" + std::to_string(n) + ".tga", std::move(canvas));
    }
}

// The shadow the win presentation slides over the rows above and below the win line (the game
// stretches it 100 times across and to 0.7 of its height, and flips the upper one): clear at
// the line's side, darkening smoothly over about a row of the reels towards the window's edge.
void addReelShadow(Kit& kit)
{
    constexpr int kWidth = 16, kHeight = 256;
    constexpr double kDarkest = 0.8, kRampEnd = 0.85;   // of the height
    auto shadow = std::make_unique<Canvas>(kWidth, kHeight);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kHeight);
    for (int step = 0; step <= 16; ++step) {
        const double t = step / 16.0, ramp = std::fmin(1.0, t / kRampEnd);
        // Cairo blends linearly between stops, so 17 of them trace the smooth curve. Halfway down,
        // ramp is 0.5 / 0.85 = 0.59 and the opacity about 0.50; from step 14 on, ramp is held at 1
        // and the opacity stays at 0.8.
        cairo_pattern_add_color_stop_rgba(p, t, 0, 0, 0, kDarkest * ramp * ramp * (3 - 2 * ramp));
    }
    cairo_rectangle(shadow->cr(), 0, 0, kWidth, kHeight);
    cairo_set_source(shadow->cr(), p);
    cairo_fill(shadow->cr());
    cairo_pattern_destroy(p);
    kit.addPackEntry("reel_shadow_gradient2.tga", std::move(shadow));
}

void addTexts(Kit& kit)
{
    kit.addPackEntry("gamble.tga", textPlate("GAMBLE", 300, 90, kRed, kGold, 52));
    kit.addPackEntry("RepeatText.tga", textPlate("REPEAT THE FEATURE?", 620, 100, kDeepRed, kGold, 44));
    kit.addPackEntry("RepeatText_Yes.tga", textPlate("YES", 200, 90, kGreen, kCream, 48));
    kit.addPackEntry("RepeatText_no.tga", textPlate("NO", 200, 90, kRed, kCream, 48));
    kit.addPackEntry("BonusNudges.tga", bareText("BONUS NUDGES", 560, 110, kGold, 70), true);
    kit.addPackEntry("lootshoottitle.tga", textPlate("ROVI DIRAZ", 560, 130, kBlue, kGold, 76));
    kit.addPackEntry("Take_It.tga", textPlate("TAKE IT", 260, 96, kGreen, kCream, 48));
    kit.addPackEntry("Leave_It.tga", textPlate("LEAVE IT", 260, 96, kRed, kCream, 48));
    kit.addPackEntry("TryAgain.tga", bareText("TRY AGAIN", 520, 120, kCream, 80));
    // Narrower than the gap between Dode Vudu's tiles at 3 and 9 o'clock, at its full size.
    kit.addPackEntry("WellDone.tga", bareText("WELL DONE!", 320, 90, kGold, 84));
    kit.addPackEntry("GetReady.tga", bareText("GET READY", 540, 120, kGold, 84));
    // Large enough to read at the 0.18 of its size it rests at beside the win plan.
    kit.addPackEntry("exchange.tga", textPlate("EXCHANGE", 600, 160, Rgb{0.7, 0.2, 0.9}, kGold, 88));
    auto equals = std::make_unique<Canvas>(260, 100);
    drawCoin(equals->cr(), "", 50, 50, 42, 1.0, true);
    drawLabel(equals->cr(), "= \xC2\xA3" "2", 170, 50, 54, kGold, kDeepRed, 3);
    kit.addPackEntry("Coin_equals_TwoPound.tga", std::move(equals));
    auto face = std::make_unique<Canvas>(260, 100);
    drawCoin(face->cr(), "", 50, 50, 42, 1.0, true);
    // Fitted to 160 pixels around x 175, the text stays between 95 and 255, clear of the coin,
    // which ends at 92.
    drawLabel(face->cr(), "= FACE", 175, 50, fittedSize(face->cr(), "= FACE", 54, 160), kGold, kDeepRed, 3);
    kit.addPackEntry("Coin_equals_Face.tga", std::move(face));
}

} // namespace

// Only adds entries; main calls this before kit.finishTexturePack(), and a new group belongs in
// this list for the same reason.
void makeTexturePackEntries(Kit& kit)
{
    addFlatSymbols(kit);
    addCoinSpins(kit);
    addBlasts(kit);
    addFigures(kit);
    addDodeVuduTiles(kit);
    addTrailBadges(kit);
    addReelShadow(kit);
    addTexts(kit);
}
