// Placing a loaded picture.
#include "tests/support/NodePlace.h"

#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "presentation/SceneLookup.h"

#include <gtest/gtest.h>

namespace scenetest {

// Looks up a loaded image node, sets its position, anchors and visibility, and adds it to a layer.
CNode2D* place(const char* name, int index, float x, float y, int xAnchor, int yAnchor, bool shown, int layer)
{
    CNode2D* node = findImage(name, index);
    // A failed EXPECT_NE does not leave the function, so null still needs its own check.
    EXPECT_NE(node, nullptr) << name << " " << index;
    if (node == nullptr)
        return nullptr;
    node->m_x = x;
    node->m_y = y;
    node->m_xAnchor = xAnchor;
    node->m_yAnchor = yAnchor;
    node->m_visible = shown;
    AddToLayer(node, layer);
    return node;
}

} // namespace scenetest
