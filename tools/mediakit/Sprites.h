// The texture pack's entries: flat symbols, coin spins, blasts, fuses, figures, tiles, badges and texts.
#pragma once

class Kit;

void makeTexturePackEntries(Kit& kit);
