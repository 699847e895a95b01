// Symbol artwork in cairo paths.
#include "tools/mediakit/Symbols.h"

#include "tools/mediakit/Canvas.h"

#include <cmath>

namespace {

// Paints the reel symbols and coins as cairo paths placed by a centre and a size, so they scale to
// any canvas. drawSymbol picks the routine for a SymbolArt: the sevens share one that takes a
// colour, the bars one that takes a count, and the coins go through drawCoin, which can also be
// called directly for a coin seen at an angle. The routines change line and colour settings
// freely, and drawSymbol's save and restore undo that. The context should have no open path on
// entry, or it would be painted along with the first shape.
void drawCherries(cairo_t* cr, double cx, double cy, double s)
{
    cairo_set_line_width(cr, s * 0.035);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, Palette::kGreen);
    cairo_move_to(cr, cx - s * 0.18, cy + s * 0.05);
    cairo_curve_to(cr, cx - s * 0.15, cy - s * 0.2, cx, cy - s * 0.3, cx + s * 0.08, cy - s * 0.36);
    cairo_move_to(cr, cx + s * 0.18, cy + s * 0.12);
    cairo_curve_to(cr, cx + s * 0.16, cy - s * 0.1, cx + s * 0.1, cy - s * 0.28, cx + s * 0.08, cy - s * 0.36);
    // Both stems are stroked together. They end at the same point, where the leaf also starts, and
    // the green source stays set for the leaf.
    cairo_stroke(cr);
    // a leaf at the join
    cairo_move_to(cr, cx + s * 0.08, cy - s * 0.36);
    cairo_curve_to(cr, cx + s * 0.2, cy - s * 0.46, cx + s * 0.34, cy - s * 0.38, cx + s * 0.36, cy - s * 0.32);
    cairo_curve_to(cr, cx + s * 0.26, cy - s * 0.26, cx + s * 0.14, cy - s * 0.28, cx + s * 0.08, cy - s * 0.36);
    cairo_fill(cr);
    // Berry centres as fractions of s, the right one hanging lower. Each stem's lower end lies
    // inside its berry, so the berries must be painted after the stems to hide the ends.
    const double berries[2][2] = {{-0.18, 0.17}, {0.18, 0.24}};
    for (const auto& b : berries) {
        const double bx = cx + s * b[0], by = cy + s * b[1], r = s * 0.17;
        cairo_pattern_t* p = cairo_pattern_create_radial(bx - r * 0.4, by - r * 0.4, r * 0.1, bx, by, r);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.6, 0.6);
        cairo_pattern_add_color_stop_rgb(p, 0.35, 0.9, 0.05, 0.1);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.4, 0.0, 0.03);
        cairo_set_source(cr, p);
        cairo_arc(cr, bx, by, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

void drawSeven(cairo_t* cr, double cx, double cy, double s, Rgb colour)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The seven is laid out in a box of 100 units and scaled to s. Line widths scale with it: at s
    // = 153 the 9 unit outline is about 14 pixels wide.
    cairo_scale(cr, s / 100.0, s / 100.0);
    cairo_move_to(cr, -34, -40);
    cairo_line_to(cr, 36, -40);
    cairo_line_to(cr, 36, -28);
    cairo_curve_to(cr, 14, -6, 2, 16, -2, 42);
    cairo_line_to(cr, -22, 42);
    cairo_curve_to(cr, -18, 14, -4, -8, 14, -24);
    cairo_line_to(cr, -34, -24);
    cairo_close_path(cr);
    setColour(cr, Palette::kCream);
    cairo_set_line_width(cr, 9);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline is built in layers on one kept path: cream 9 wide, black 3 wide over it, then
    // the fill, which hides the inner half of both. What remains outside the edge is 1.5 units of
    // black and 3 of cream.
    cairo_stroke_preserve(cr);
    setColour(cr, Palette::kBlack);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -40, 0, 42);
    cairo_pattern_add_color_stop_rgb(p, 0, std::fmin(1, colour.r + 0.4), std::fmin(1, colour.g + 0.4), std::fmin(1, colour.b + 0.4));
    cairo_pattern_add_color_stop_rgb(p, 1, colour.r * 0.5, colour.g * 0.5, colour.b * 0.5);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void drawBars(cairo_t* cr, double cx, double cy, double s, int bars)
{
    const double h = s * 0.2, w = s * 0.72, gap = s * 0.05;
    // The stack's full height, used to centre it on cy whatever the count. Three bars at s = 170
    // take 3 * 34 + 2 * 8.5 = 119, so the first starts 59.5 above the centre.
    const double total = bars * h + (bars - 1) * gap;
    for (int i = 0; i < bars; ++i) {
        const double y = cy - total / 2 + i * (h + gap);
        roundedRect(cr, cx - w / 2, y, w, h, h * 0.2);
        setColour(cr, Palette::kBlack);
        cairo_fill_preserve(cr);
        setColour(cr, Palette::kGold);
        cairo_set_line_width(cr, s * 0.015);
        cairo_stroke(cr);
        drawLabel(cr, "BAR", cx, y + h / 2, h * 0.75, Palette::kCream, Palette::kBlack, 0);
    }
}

void drawCrown(cairo_t* cr, double cx, double cy, double s)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s / 100.0, s / 100.0);
    cairo_move_to(cr, -38, 22);
    cairo_line_to(cr, -44, -22);
    cairo_line_to(cr, -20, 0);
    cairo_line_to(cr, 0, -34);
    cairo_line_to(cr, 20, 0);
    cairo_line_to(cr, 44, -22);
    cairo_line_to(cr, 38, 22);
    cairo_close_path(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, -34, 0, 22);
    cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.95, 0.6);
    cairo_pattern_add_color_stop_rgb(gold, 1, 0.7, 0.45, 0.02);
    cairo_set_source(cr, gold);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gold);
    setColour(cr, Palette::kDarkGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The band's top edge lies on the crown's base line at y = 22, and it is drawn later, covering
    // the lower half of the gold outline there.
    roundedRect(cr, -40, 22, 80, 12, 3);
    setColour(cr, Palette::kDeepRed);
    cairo_fill(cr);
    const double jewels[3] = {-22, 0, 22};
    for (double jx : jewels) {
        setColour(cr, jx == 0 ? Palette::kBlue : Palette::kRed);
        cairo_arc(cr, jx, 12, 5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Drawn after the restore, so position and size are in the caller's units and not in the
    // crown's 100 unit box.
    drawLabel(cr, "JACKPOT", cx, cy + s * 0.38, s * 0.14, Palette::kGold, Palette::kDeepRed, s * 0.015);
}

} // namespace

void drawCoin(cairo_t* cr, const char* text, double cx, double cy, double radius, double squash, bool gold)
{
    const Rgb face = gold ? Palette::kGold : Palette::kSilver;
    const Rgb rim = gold ? Palette::kDarkGold : Rgb{0.45, 0.47, 0.5};
    // A negative squash, the coin past edge on, looks the same as a positive one, so the text is
    // never mirrored. The floor avoids a zero scale, which cairo rejects by putting the context
    // into an error state; at squash 0 a coin of radius 44 is still about 3.5 pixels wide.
    const double sx = std::fmax(0.04, std::fabs(squash));
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1.0);
    cairo_arc(cr, 0, 0, radius, 0, 2 * M_PI);
    setColour(cr, rim);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(-radius * 0.3, -radius * 0.3, radius * 0.1, 0, 0, radius);
    cairo_pattern_add_color_stop_rgb(p, 0, std::fmin(1, face.r + 0.3), std::fmin(1, face.g + 0.3), std::fmin(1, face.b + 0.3));
    cairo_pattern_add_color_stop_rgb(p, 1, face.r * 0.75, face.g * 0.75, face.b * 0.75);
    cairo_set_source(cr, p);
    // The face covers only 86% of the radius, leaving the darker disc beneath visible as a rim.
    cairo_arc(cr, 0, 0, radius * 0.86, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The text is squeezed along with the coin and dropped when too narrow to read. In the 21
    // frame spin, frame 4 (0.37) still has it, while frames 5 (0.07) and 6 (0.22) don't.
    if (sx > 0.3)
        drawLabel(cr, text, 0, 0, radius * 0.8, gold ? Palette::kDeepRed : Palette::kBlack, Palette::kCream, radius * 0.03);
    cairo_restore(cr);
}

void drawSymbol(cairo_t* cr, SymbolArt symbol, double cx, double cy, double size)
{
    cairo_save(cr);
    // There is no default case: a value outside the enumerators draws nothing.
    switch (symbol) {
    case SymbolArt::Cherry: drawCherries(cr, cx, cy, size); break;
    case SymbolArt::Red7: drawSeven(cr, cx, cy, size * 0.9, Palette::kRed); break;
    case SymbolArt::Blue7: drawSeven(cr, cx, cy, size * 0.9, Palette::kBlue); break;
    case SymbolArt::SingleBar: drawBars(cr, cx, cy, size, 1); break;
    case SymbolArt::DoubleBar: drawBars(cr, cx, cy, size, 2); break;
    case SymbolArt::TrebleBar: drawBars(cr, cx, cy, size, 3); break;
    // Drawn smaller and a little higher than the others, because the label hangs below the crown.
    case SymbolArt::Jackpot: drawCrown(cr, cx, cy - size * 0.06, size * 0.85); break;
    case SymbolArt::Coin50p: drawCoin(cr, "50p", cx, cy, size * 0.4, 1.0, false); break;
    case SymbolArt::Coin1: drawCoin(cr, "\xC2\xA3" "1", cx, cy, size * 0.4, 1.0, true); break;
    case SymbolArt::Coin2: drawCoin(cr, "\xC2\xA3" "2", cx, cy, size * 0.42, 1.0, true); break;
    }
    cairo_restore(cr);
}
