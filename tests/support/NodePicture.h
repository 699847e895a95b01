// A copy of an image node's picture, for tests that compare what the screen code painted.
#pragma once

#include <cstdint>
#include <vector>

class CNode2D;

namespace scenetest {

/// A picture's pixels, ARGB row by row without padding.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture& o) const = default;
};

/// A copy of the node's picture; empty when it has none.
Picture pictureOf(CNode2D& node);

} // namespace scenetest
