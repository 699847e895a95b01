// The owned animation list that 2D and 3D nodes both keep.
#include "graphics/NodeAnimationList.h"

#include "graphics/CNodeAnimation.h"

#include <algorithm>

// Appends to and removes from a caller's vector that owns its animations, so a removed animation
// is also deleted.
void addNodeAnimation(std::vector<CNodeAnimation*>& list, CNodeAnimation* animation)
{
    if (animation)
        list.push_back(animation);
}

void removeNodeAnimation(std::vector<CNodeAnimation*>& list, CNodeAnimation* animation)
{
    if (animation == nullptr) {
        for (CNodeAnimation* a : list)
            delete a;
        list.clear();
        return;
    }
    auto it = std::find(list.begin(), list.end(), animation);
    if (it != list.end()) {
        // Deleted only when found, so an animation owned by another list is left alone.
        list.erase(it);
        delete animation;
    }
}
