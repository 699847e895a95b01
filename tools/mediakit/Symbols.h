// The ten reel symbols, drawn at any size: reel faces, flat sprites and win plan rows share them.
#pragma once

#include <cairo.h>

/// Symbol ids as the game numbers them: 1 Cherry ... 10 £2.
enum class SymbolArt { Cherry = 1, Red7, Blue7, SingleBar, DoubleBar, TrebleBar, Jackpot, Coin50p, Coin1, Coin2 };

/// The art of a symbol of the game's symbol table (ids 1 to 10 in the same order).
constexpr SymbolArt symbolArtOf(int symbolId) { return static_cast<SymbolArt>(symbolId); }

/// Draws the symbol centred on (cx, cy) within a square of side size.
void drawSymbol(cairo_t* cr, SymbolArt symbol, double cx, double cy, double size);
/// A coin of the given face text seen at an angle: squash 1 is face on, 0 edge on.
void drawCoin(cairo_t* cr, const char* text, double cx, double cy, double radius, double squash, bool gold);
