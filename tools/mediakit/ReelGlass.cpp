// The main glass's dark panel with the reel window cut out, its frame, the uprights between the
// reels and the win line arrows, laid out from the game's view of its reels.
#include "tools/mediakit/ReelGlass.h"

#include "tools/mediakit/Canvas.h"
#include "tools/mediakit/ReelView.h"

using namespace Palette;

void drawReelWindowGlass(cairo_t* cr, double screenTop)
{
    const ReelWindow& window = reelWindow();
    const double top = window.top - screenTop, bottom = window.bottom - screenTop;
    cairo_rectangle(cr, 0, 0, 1024, 768);
    roundedRect(cr, window.left, top, window.right - window.left, bottom - top, 18);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, 0, 1024, 768);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.30, 0.02, 0.06);
    cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.10, 0.01, 0.05);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.28, 0.03, 0.05);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    drawGoldFrame(cr, window.left - 8, top - 8, window.right - window.left + 16, bottom - top + 16, 24, 8);
    // the uprights over the narrow gaps between the reels, and the win line arrows
    for (double x : window.dividers) {
        cairo_rectangle(cr, x - window.dividerWidth / 2, top, window.dividerWidth, bottom - top);
        setColour(cr, kBlack);
        cairo_fill(cr);
        cairo_rectangle(cr, x - 1, top, 2, bottom - top);
        setColour(cr, kDarkGold);
        cairo_fill(cr);
    }
    const double line = window.winLine - screenTop;
    for (int side = 0; side < 2; ++side) {
        const double x = side ? window.right + 4 : window.left - 4, dir = side ? -1 : 1;
        cairo_move_to(cr, x - dir * 24, line - 20);
        cairo_line_to(cr, x + dir * 8, line);
        cairo_line_to(cr, x - dir * 24, line + 20);
        cairo_close_path(cr);
        setColour(cr, kRed);
        cairo_fill_preserve(cr);
        setColour(cr, kGold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}
