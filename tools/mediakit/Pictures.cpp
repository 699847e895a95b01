// Loose pictures, sized for the places the game gives them.
#include "tools/mediakit/Pictures.h"

#include "rules/WinPlan.h"
#include "tools/mediakit/Kit.h"
#include "tools/mediakit/ReelGlass.h"
#include "tools/mediakit/Symbols.h"

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace Palette;

// Screen places the glass shows its unlit lamps at (screen pixels; the main screen starts at 768).
constexpr std::array<std::array<int, 2>, 8> kTrailPlaces{{
    {979, 1385}, {987, 1315}, {937, 1269}, {968, 1204}, {980, 1118}, {924, 1064}, {974, 993}, {939, 900},
}};
constexpr std::array<std::array<int, 2>, 4> kNudgePlaces{{{78, 1262}, {72, 1145}, {73, 1024}, {69, 911}}};
constexpr int kMainTop = 768;

// Lamps 2 and 3 stand 46 pixels apart in height and lamp 6 just above the win line arrow at
// y 1086, so a lamp is at most 34 pixels high.
void drawTrailLamp(cairo_t* cr, double cx, double cy, int number, bool lit)
{
    // cx and cy are the lamp's centre, so the 58 x 34 body starts half its size up and to the
    // left.
    roundedRect(cr, cx - 29, cy - 17, 58, 34, 11);
    setColour(cr, lit ? kRed : Rgb{0.22, 0.04, 0.05});
    // The path is kept so that the same outline can be stroked as the rim.
    cairo_fill_preserve(cr);
    setColour(cr, lit ? kGold : kDarkGold);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    drawLabel(cr, std::to_string(number), cx, cy, 26, lit ? kGold : Rgb{0.4, 0.3, 0.15}, kBlack, lit ? 2 : 1);
}

// Draws both states of a nudge lamp with the same geometry. makeMainGlass uses it for the unlit
// lamps and makeLadders for the lit pictures, so a change of size here reaches both and they keep
// matching.
void drawNudgeLamp(cairo_t* cr, double cx, double cy, int number, bool lit)
{
    drawLamp(cr, cx, cy, 30, kBlue, lit);
    drawLabel(cr, std::to_string(number), cx, cy, 32, lit ? kCream : Rgb{0.35, 0.4, 0.55}, kBlack, lit ? 2.5 : 1);
}

void makeBackground(Kit& kit)
{
    Canvas canvas(1024, 768);
    cairo_t* cr = canvas.cr();
    // The outer circle's radius of 700 is more than the 640 pixels from its centre to a corner, so
    // the gradient covers the whole picture and the corners stop just short of full kNight.
    cairo_pattern_t* sky = cairo_pattern_create_radial(512, 300, 40, 512, 384, 700);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.35, 0.05, 0.12);
    cairo_pattern_add_color_stop_rgb(sky, 1, kNight.r, kNight.g, kNight.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    drawRays(cr, 378, 294, 36, 0, M_PI / 40, kGold, 0.05);   // sunburst behind the feature board
    kit.savePicture("Background.png", canvas);
}

// The top box glass: a frame thin enough at the top for the Rovi Diraz title at (362, 40), and
// the logo plate with its lamps in the top right corner, clear of the Rovi Diraz sign at (712, 40)
// and above the title board at (512, 384), whose frame begins at y 124.
void makeTopGlass(Kit& kit)
{
    Canvas canvas(1024, 768);
    cairo_t* cr = canvas.cr();
    drawGoldFrame(cr, 1, 1, 1022, 766, 24, 6);
    // The plate spans x 792 to 1008 and y 14 to 116, which leaves 8 pixels above the title board's
    // frame.
    constexpr double kLeft = 792, kTop = 14, kWidth = 216, kHeight = 102;
    constexpr double kCentre = kLeft + kWidth / 2;
    roundedRect(cr, kLeft, kTop, kWidth, kHeight, 18);
    fillVerticalGradient(cr, kTop, kTop + kHeight, kDeepRed, Rgb{0.2, 0.0, 0.02}, 0.92);
    // Drops whatever path is still current after the fill, so that the frame is not added to it.
    // The other gradient panels here do the same.
    cairo_new_path(cr);
    drawGoldFrame(cr, kLeft, kTop, kWidth, kHeight, 18, 4);
    // The name is fitted against 188 pixels, the plate's 216 less 14 at each side.
    drawLabel(cr, "TORBELLE", kCentre, kTop + 34, fittedSize(cr, "TORBELLE", 40, kWidth - 28), kGold, kDeepRed, 2.5);
    drawLabel(cr, "FRUIT MACHINE", kCentre, kTop + 63, 14, kCream, kBlack, 1.2);
    // Nine lamps 21 pixels apart, centred on the plate: i - 4 runs from -4 to 4, so their centres
    // go from x 816 to 984. Even ones are red, which makes both ends red.
    for (int i = 0; i < 9; ++i)
        drawLamp(cr, kCentre + (i - 4) * 21, kTop + 85, 5, i % 2 ? kGold : kRed, true);
    kit.savePicture("Top_glass_1.tga", canvas);
}

// The main screen glass: dark panel, a clear reel window with the win line, unlit trail and nudge lamps.
void makeMainGlass(Kit& kit)
{
    Canvas canvas(1024, 768);
    cairo_t* cr = canvas.cr();
    drawReelWindowGlass(cr, kMainTop);
    for (std::size_t i = 0; i < kTrailPlaces.size(); ++i)
        drawTrailLamp(cr, kTrailPlaces[i][0], kTrailPlaces[i][1] - kMainTop, static_cast<int>(i) + 1, false);
    for (std::size_t i = 0; i < kNudgePlaces.size(); ++i)
        drawNudgeLamp(cr, kNudgePlaces[i][0], kNudgePlaces[i][1] - kMainTop, static_cast<int>(i) + 1, false);
    drawLabel(cr, "TRAIL", 962, 842 - kMainTop, 22, kGold, kBlack, 2);
    kit.savePicture("Top_glass_2.tga", canvas);
}

// The pop panel above the reels. The bank, credit and message displays join their layer before
// it, so each shows through a clear window sized to what it paints there: the money figures
// from x 210 and x 730 at 40 pixels high ("888.88" and "1234.50" fit), the message centred on
// x 512 ("INSERT 30p FOR CREDIT" fits between the two). The labels stand under the windows, and
// the credit window stops short of "TRAIL HELD" at x 851.
void makePopPanel(Kit& kit)
{
    // Window edges in picture pixels. A null label means that nothing is printed under the window,
    // which lets the message window reach down to y 58 where the others stop at 46.
    struct Window { double left, top, right, bottom; const char* label; };
    constexpr Window kWindows[] = {
        { 204, 10, 308, 46, "BANK" },
        { 314, 18, 710, 58, nullptr },
        { 724, 10, 846, 46, "CREDIT" },
    };
    Canvas canvas(1024, 64);
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, 1024, 64);
    fillVerticalGradient(cr, 0, 64, Rgb{0.12, 0.02, 0.04}, kBlack, 0.95);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 60, 1024, 4);
    setColour(cr, kGold);
    cairo_fill(cr);
    for (const Window& w : kWindows) {
        // The clear operator erases the panel already painted instead of drawing over it, so the
        // panel must come first. Save and restore keep the operator from reaching the border and
        // the label, which would otherwise erase too.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        roundedRect(cr, w.left, w.top, w.right - w.left, w.bottom - w.top, 6);
        cairo_fill(cr);
        cairo_restore(cr);
        // The border runs 1 pixel outside the window and is 2 wide, so its inner edge meets the
        // window's edge and covers none of it. Under the message window it ends at y 60, just
        // where the gold strip begins.
        roundedRect(cr, w.left - 1, w.top - 1, w.right - w.left + 2, w.bottom - w.top + 2, 7);
        setColour(cr, kDarkGold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (w.label)
            drawLabel(cr, w.label, (w.left + w.right) / 2, 54, 11, kGold, kBlack, 0);
    }
    kit.savePicture("POP.tga", canvas);
}

// The "NUDGES" label at (74, 1345) stands on the win plan panel between the lowest nudge lamp
// (its glow ends at y 1300) and the first win plan tile (from x 97): upright, reading upwards.
void makeNudgesLabel(Kit& kit)
{
    // Centred on (74, 1345), this size covers x 59 to 89 and y 1302 to 1388, which fits the gap
    // with 2 pixels to spare below the lamp's glow.
    constexpr int kWidth = 30, kHeight = 86;
    Canvas nudges(kWidth, kHeight);
    cairo_t* cr = nudges.cr();
    roundedRect(cr, 1, 1, kWidth - 2, kHeight - 2, 8);
    setColour(cr, kBlue);
    cairo_fill(cr);
    // The origin moves to the centre first, so that the turn is about the centre and the label can
    // be drawn at (0, 0). The background is painted before this, in unturned coordinates.
    cairo_translate(cr, kWidth / 2.0, kHeight / 2.0);
    cairo_rotate(cr, -M_PI / 2);
    // After the quarter turn the text runs along the picture's height, so it is fitted to kHeight
    // and not to kWidth.
    drawLabel(cr, "NUDGES", 0, 0, fittedSize(cr, "NUDGES", 18, kHeight - 10), kCream, kBlack, 1.5);
    kit.savePicture("Nudge_Nudges.TGA", nudges);
}

// Makes the lit lamps, one picture each, with the drawing functions that put the unlit ones into
// the main glass. Each lamp sits at the centre of its canvas: the 58 x 34 trail lamp in 64 x 40
// leaves 3 pixels round its body for the rim, and the nudge canvas reaches 38 pixels from the
// centre to hold the glow.
void makeLadders(Kit& kit)
{
    for (int i = 0; i < 8; ++i) {
        Canvas lamp(64, 40);
        drawTrailLamp(lamp.cr(), 32, 20, i + 1, true);
        kit.savePicture("Trail_" + std::to_string(i + 1) + ".tga", lamp);
    }
    for (int i = 0; i < 4; ++i) {
        Canvas lamp(76, 76);
        drawNudgeLamp(lamp.cr(), 38, 38, i + 1, true);
        kit.savePicture("Nudge_" + std::to_string(i + 1) + ".tga", lamp);
    }
    makeNudgesLabel(kit);
    Canvas held(150, 40);
    roundedRect(held.cr(), 2, 2, 146, 36, 10);
    setColour(held.cr(), kGold);
    cairo_fill(held.cr());
    drawLabel(held.cr(), "TRAIL HELD", 75, 20, 20, kDeepRed, kCream, 1.5);
    kit.savePicture("TrailHeld.tga", held);
}

void makeStakeBadges(Kit& kit)
{
    struct Badge { const char* member; const char* text; int width; };
    // The pound sign is written as its two UTF-8 bytes. The literal is split before the digit
    // because a hex escape takes in every hex digit that follows, so "\xA3" and "1" must not be
    // joined.
    constexpr Badge badges[] = {{"Stake50.tga", "50p", 60}, {"Stake100.tga", "\xC2\xA3" "1", 116}, {"Stake200.tga", "\xC2\xA3" "2", 175}};
    for (const Badge& b : badges) {
        Canvas canvas(b.width, 40);
        cairo_t* cr = canvas.cr();
        roundedRect(cr, 1, 1, b.width - 2, 38, 10);
        fillVerticalGradient(cr, 0, 40, kRed, kDeepRed);
        cairo_new_path(cr);
        drawGoldFrame(cr, 1, 1, b.width - 2, 38, 10, 3);
        // The width also chooses the wording: 60 gives "50p", 116 gives "STAKE £1" and 175 gives
        // "STAKE £2 MAX". Moving a badge's width across 100 or 150 therefore changes its text.
        const std::string text = std::string(b.width > 100 ? "STAKE " : "") + b.text;
        drawLabel(cr, b.width > 150 ? "STAKE " + std::string(b.text) + " MAX" : text, b.width / 2.0, 20, 20, kGold, kBlack, 1.5);
        kit.savePicture(b.member, canvas);
    }
}

void makeTitles(Kit& kit)
{
    Canvas cash(620, 140);
    roundedRect(cash.cr(), 4, 4, 612, 132, 30);
    fillVerticalGradient(cash.cr(), 4, 136, Rgb{0.35, 0.0, 0.4}, Rgb{0.1, 0.0, 0.12}, 0.95);
    cairo_new_path(cash.cr());
    drawGoldFrame(cash.cr(), 4, 4, 612, 132, 30, 6);
    drawLabel(cash.cr(), "DODE VUDU", 310, 70, 78, kGold, kDeepRed, 4);
    kit.savePicture("cashgrabtitle.tga", cash);

    Canvas board(900, 520);
    cairo_t* cr = board.cr();
    roundedRect(cr, 10, 10, 880, 500, 40);
    fillVerticalGradient(cr, 10, 510, Rgb{0.2, 0.0, 0.05}, kNight, 0.85);
    cairo_new_path(cr);
    drawGoldFrame(cr, 10, 10, 880, 500, 40, 8);
    drawLabel(cr, "TORBELLE", 450, 100, 110, kGold, kDeepRed, 5);
    drawLabel(cr, "TRAIL TO 8 FOR A FEATURE", 450, 200, 34, kCream, kBlack, 2);
    const char* features[3] = {"DODE VUDU", "ROVI DIRAZ", "TORBELLE BONUS"};
    const Rgb colours[3] = {Rgb{0.7, 0.2, 0.9}, kBlue, kRed};
    // Three bars 64 high at a pitch of 78, starting at y 250, 328 and 406; each label is centred
    // 32 below its bar's top. The last bar ends at 470, inside the board's lower edge at 510.
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, 60, 250 + i * 78, 780, 64, 20);
        setColour(cr, colours[i], 0.85);
        cairo_fill(cr);
        drawLabel(cr, features[i], 450, 282 + i * 78, 40, kGold, kBlack, 2.5);
    }
    kit.savePicture("feature_Titles copy.tga", board);
}

// The prize a win plan panel row prints: the stake's win plan row on that rung of the ladder.
int rowPrize(int stakeIndex, int row)
{
    // Neither index is checked: stakeIndex must be 0 to 2 and row 0 to 7, as the loops in
    // makeWinPlanPictures give them.
    const int stake = kStakes[static_cast<std::size_t>(stakeIndex)];
    const WinPlanEntry& entry = kWinPlans[static_cast<std::size_t>(stakeIndex)][static_cast<std::size_t>(kLadderIndexes[static_cast<std::size_t>(row)])];
    // A negative prize marks the jackpot, whose amount is looked up by the stake itself and not by
    // its index.
    return entry.prize < 0 ? jackpotValueFor(stake) : entry.prize;
}

// Tile widths by row, 744 pixels in all, so the eight tiles fit side by side within the panel's
// 924.
constexpr int kRowWidths[8] = {84, 86, 86, 80, 80, 96, 112, 120};
constexpr int kWinPlanWidth = 924;

std::string poundsText(int pence)
{
    // Whole pounds are printed in pounds and anything else wholly in pence: 500 gives "£5", 50
    // gives "50p" and 240 gives "240p".
    if (pence % 100 == 0)
        return "\xC2\xA3" + std::to_string(pence / 100);
    return std::to_string(pence) + "p";
}

void drawRowSymbols(cairo_t* cr, int row, double cx, double cy, double size)
{
    // The row numbers must keep the order of the name tables in makeWinPlanPictures and of
    // kLadderIndexes, or a tile would show one win and print the prize of another.
    switch (row) {
    case 0: drawSymbol(cr, SymbolArt::Cherry, cx, cy, size); break;
    case 1:
        // The mixed row overlaps two smaller sevens, the blue one on top. At size 70 each is drawn
        // at 56, with its centre 14 pixels off the middle.
        drawSymbol(cr, SymbolArt::Red7, cx - size * 0.2, cy, size * 0.8);
        drawSymbol(cr, SymbolArt::Blue7, cx + size * 0.2, cy, size * 0.8);
        break;
    case 2: drawSymbol(cr, SymbolArt::SingleBar, cx, cy, size); break;
    case 3: drawSymbol(cr, SymbolArt::DoubleBar, cx, cy, size); break;
    case 4: drawSymbol(cr, SymbolArt::TrebleBar, cx, cy, size); break;
    case 5: drawSymbol(cr, SymbolArt::Blue7, cx, cy, size); break;
    case 6: drawSymbol(cr, SymbolArt::Red7, cx, cy, size); break;
    default: drawSymbol(cr, SymbolArt::Jackpot, cx, cy, size); break;
    }
}

// Draws one tile; stake is an index, not an amount in pence. The lit and plain tiles differ only
// in colours and frame thickness, so one can take the other's place without the symbol or prize
// moving.
void drawWinPlanRow(Canvas& canvas, int stake, int row, bool lit)
{
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    roundedRect(cr, 2, 2, w - 4, h - 4, 10);
    if (lit)
        fillVerticalGradient(cr, 2, h - 2, Rgb{1.0, 0.9, 0.4}, Rgb{0.9, 0.4, 0.0});
    else
        fillVerticalGradient(cr, 2, h - 2, Rgb{0.2, 0.05, 0.08}, Rgb{0.08, 0.02, 0.04});
    cairo_new_path(cr);
    drawGoldFrame(cr, 2, 2, w - 4, h - 4, 10, lit ? 4 : 2);
    // Narrow tiles shrink their symbol to keep 8 pixels at each side: a width of 80 gives 64 and
    // 84 gives 68, while from 86 upwards the limit of 70 holds.
    drawRowSymbols(cr, row, w / 2, 44, std::min(w - 16, 70.0));
    drawLabel(cr, poundsText(rowPrize(stake, row)), w / 2, h - 22, row == 7 ? 30 : 26,
              lit ? kDeepRed : kGold, lit ? kCream : kBlack, 2);
}

} // namespace

void makeGlassPictures(Kit& kit)
{
    makeBackground(kit);
    makeTopGlass(kit);
    makeMainGlass(kit);
    makePopPanel(kit);
    makeLadders(kit);
    makeStakeBadges(kit);
    makeTitles(kit);
}

void makeWinPlanPictures(Kit& kit)
{
    static const char* const kRows[8] = {"winplan_cherries", "winplan_mixed 7", "winplan_bar", "winplan_doublebar",
                                         "winplan_treble bar", "winplan_blue 7", "winplan_red 7", "winplan_jackpot"};
    // The lit names need a table of their own because they are not all the plain name with "_L"
    // added: "winplan_doublebar" goes with "winplan_double bar_L".
    static const char* const kLitRows[8] = {"winplan_cherries_L", "winplan_mixed 7_L", "winplan_bar_L",
                                            "winplan_double bar_L", "winplan_treble bar_L", "winplan_blue 7_L",
                                            "winplan_red 7_L", "winplan_jackpot_L"};
    static const char* const kFolders[3] = {"", "B4-100p/", "B4-200p/"};
    // Each stake gets a panel and sixteen tiles under the same member names, told apart by the
    // folder. The folders must therefore stay in the order of kStakes and kWinPlans, which
    // rowPrize reads with the same index.
    for (int stake = 0; stake < 3; ++stake) {
        // The panel stops short of the trail ladder, which stands at the right edge below it.
        Canvas back(kWinPlanWidth, 150);
        cairo_t* cr = back.cr();
        roundedRect(cr, 0, 0, kWinPlanWidth, 150, 16);
        fillVerticalGradient(cr, 0, 150, Rgb{0.15, 0.02, 0.05}, kBlack, 0.96);
        cairo_new_path(cr);
        drawGoldFrame(cr, 4, 4, kWinPlanWidth - 8, 142, 16, 5);
        kit.savePicture(std::string(kFolders[stake]) + "Winplan.tga", back);
        for (int row = 0; row < 8; ++row) {
            Canvas plain(kRowWidths[row], 120), lit(kRowWidths[row], 120);
            drawWinPlanRow(plain, stake, row, false);
            drawWinPlanRow(lit, stake, row, true);
            kit.savePicture(std::string(kFolders[stake]) + kRows[row] + ".TGA", plain);
            kit.savePicture(std::string(kFolders[stake]) + kLitRows[row] + ".TGA", lit);
        }
    }
    Canvas lose(100, 60);
    drawLamp(lose.cr(), 50, 30, 26, kRed, true);
    drawLabel(lose.cr(), "LOSE", 50, 30, 22, kCream, kBlack, 2);
    kit.savePicture("winplanlose.TGA", lose);
}

void makeButtonPictures(Kit& kit)
{
    struct Button { const char* member; const char* text; Rgb colour; };
    const Button buttons[] = {
        {"buttons\\Button_Hold_ON.tga", "HOLD", kGold},        {"buttons\\Button_Held.tga", "HELD", kGreen},
        {"buttons\\Button_Start_ON.tga", "START", kGreen},     {"buttons\\Button_Cancel_ON.tga", "CANCEL", kRed},
        {"buttons\\Button_Collect_ON.tga", "COLLECT", kRed},   {"buttons\\Button_Nudge_ON.tga", "NUDGE", kBlue},
        {"buttons\\Button_Transfer_ON.tga", "TRANSFER", kBlue}, {"buttons\\Button_Gamble_ON.tga", "GAMBLE", kGold},
        {"buttons\\Button_Exchange_ON.tga", "EXCHANGE", Rgb{0.7, 0.2, 0.9}},
        {"buttons\\Button_Exit_ON.tga", "EXIT", kSilver},      {"buttons\\Button_BetUp_ON.tga", "BET UP", kGold},
    };
    for (const Button& b : buttons) {
        Canvas canvas(132, 76);
        cairo_t* cr = canvas.cr();
        // The shadow is the button's own shape 6 pixels lower. It is painted first, so only its
        // lower edge shows.
        roundedRect(cr, 4, 8, 124, 64, 18);
        setColour(cr, kBlack, 0.6);
        cairo_fill(cr);
        roundedRect(cr, 4, 2, 124, 64, 18);
        // The face runs from the colour lightened by 0.35, capped at 1, down to 55% of it.
        // EXCHANGE, at 0.7, 0.2, 0.9, starts at 1, 0.55, 1 and ends at 0.385, 0.11, 0.495.
        fillVerticalGradient(cr, 2, 66, Rgb{std::fmin(1, b.colour.r + 0.35), std::fmin(1, b.colour.g + 0.35), std::fmin(1, b.colour.b + 0.35)},
                             Rgb{b.colour.r * 0.55, b.colour.g * 0.55, b.colour.b * 0.55});
        cairo_new_path(cr);
        drawGoldFrame(cr, 4, 2, 124, 64, 18, 3);
        // A faint highlight near the top edge, drawn before the label so that it does not veil the
        // text.
        roundedRect(cr, 14, 6, 104, 20, 10);
        setColour(cr, kCream, 0.25);
        cairo_fill(cr);
        // Longer words take the smaller size to fit the face: "COLLECT" has seven letters and gets
        // 17, "CANCEL" has six and gets 22.
        drawLabel(cr, b.text, 66, 34, std::string(b.text).size() > 6 ? 17 : 22, kCream, kBlack, 2);
        kit.savePicture(b.member, canvas);
    }
}

void makeReelTextures(Kit& kit)
{
    for (const SymbolInfo& symbol : kSymbols) {
        Canvas canvas(256, 256);
        cairo_t* cr = canvas.cr();
        cairo_rectangle(cr, 0, 0, 256, 256);
        fillVerticalGradient(cr, 0, 256, kReelFaceTop, kCream);
        cairo_new_path(cr);
        drawSymbol(cr, symbolArtOf(static_cast<int>(symbol.id)), 128, 128, 200);
        kit.savePicture(symbol.reelTexture, canvas);
    }
    // The reel model's own face textures, replaced by the game at build time.
    for (int stop = 1; stop <= 16; ++stop) {
        Canvas canvas(32, 32);
        setColour(canvas.cr(), kCream);
        cairo_paint(canvas.cr());
        kit.savePicture(std::to_string(stop) + ".png", canvas);
    }
}
