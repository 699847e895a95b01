// The reel window of the main screen's glass.
#pragma once

#include <cairo.h>

/// Paints the main glass's panel over the whole 1024 x 768 picture except the reel window, then
/// the window's frame, uprights and win line arrows; the picture's top is screen row screenTop.
void drawReelWindowGlass(cairo_t* cr, double screenTop);
