// The reel models: text ".X" cylinders of sixteen faces, and the motion-blurred stand-in.
#pragma once

class Kit;

void makeModels(Kit& kit);
