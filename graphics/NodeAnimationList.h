// The owned animation list that 2D and 3D nodes both keep.
#pragma once

#include <vector>

class CNodeAnimation;

/// Appends animation to list, which owns it from now on; a null animation is ignored.
void addNodeAnimation(std::vector<CNodeAnimation*>& list, CNodeAnimation* animation);
/// Removes and destroys one animation of list, or all of them when animation is null.
void removeNodeAnimation(std::vector<CNodeAnimation*>& list, CNodeAnimation* animation);
