// Copying a node's picture out of its texture.
#include "tests/support/NodePicture.h"

#include "graphics/CNode2D.h"

#include <cstddef>
#include <cstring>

namespace scenetest {

// Locks a node's pixels, copies them into a Picture the caller owns and unlocks the node again.
Picture pictureOf(CNode2D& node)
{
    Picture picture;
    int pitch = 0;
    const std::uint32_t* pixels = node.Lock(&pitch);
    if (pixels != nullptr) {
        picture.width = node.m_pictureWidth;
        picture.height = node.m_pictureHeight;
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
        // The pitch is in bytes and can exceed width * 4, so each row is copied by itself to leave
        // the padding out.
        for (int row = 0; row < picture.height; ++row)
            std::memcpy(&picture.pixels[static_cast<std::size_t>(row) * picture.width],
                        reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(row) * pitch,
                        static_cast<std::size_t>(picture.width) * 4);
    }
    node.Unlock();
    return picture;
}

} // namespace scenetest
