// Placing one of the loaded pictures as the scene set-up does, for tests that lay out a screen.
#pragma once

#include "graphics/GraphicsTypes.h"

class CNode2D;

namespace scenetest {

/// The loaded image node of that name and instance put at (x, y) with those anchors, shown or
/// hidden, on that layer; null, with a failed expectation, when it is not loaded.
CNode2D* place(const char* name, int index, float x, float y, int xAnchor = kAnchorCentre,
               int yAnchor = kAnchorCentre, bool shown = false, int layer = 30);

} // namespace scenetest
