// The game's transient image nodes live on the framework's list, which a node's own destroy
// animation leaves as it fires: a node is therefore destroyed exactly once, by its animation
// during play or here at the end of the main cycle, never by both.
#include "presentation/TransientObjects.h"

#include "graphics/CNode2D.h"
#include "graphics/GraphicsHooks.h"

#include <algorithm>
#include <vector>

void addTransient(CNode2D* node)
{
    std::vector<CNode2D*>& list = transientImageNodes();
    if (node && std::find(list.begin(), list.end(), node) == list.end())
        list.push_back(node);
}

void destroyTransients()
{
    std::vector<CNode2D*> nodes;
    nodes.swap(transientImageNodes());
    for (CNode2D* node : nodes) {
        node->m_visible = false;
        node->m_frameFunction = nullptr;
        node->RemoveAnimation(nullptr);
        delete node;
    }
    destroyTransientNodes();   // the model nodes, and anything added meanwhile
}
