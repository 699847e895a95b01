// The kit's loose pictures: glass, panels, ladders, win plans, buttons, badges, titles and reel faces.
#pragma once

class Kit;

void makeGlassPictures(Kit& kit);
void makeWinPlanPictures(Kit& kit);
void makeButtonPictures(Kit& kit);
void makeReelTextures(Kit& kit);
