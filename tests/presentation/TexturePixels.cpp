// Texture pixels through the engine's lock.
#include "TexturePixels.h"

#include <irrlicht/irrlicht.h>

#include <cstring>

namespace presentationtest {

std::vector<std::uint32_t> texturePixels(irr::video::ITexture* texture, int& width, int& height)
{
    // Cleared before the early returns, so a caller that gets no pixels also gets a size of 0 by
    // 0.
    width = height = 0;
    if (texture == nullptr)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(texture->lock(irr::video::ETLM_READ_ONLY));
    if (bytes == nullptr)
        return {};
    width = static_cast<int>(texture->getSize().Width);
    height = static_cast<int>(texture->getSize().Height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Copied row by row because the pitch may exceed the visible width. Four bytes a pixel are
    // taken, so the texture must be in a 32-bit format.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width], bytes + static_cast<std::size_t>(y) * texture->getPitch(),
                    static_cast<std::size_t>(width) * 4);
    texture->unlock();
    return pixels;
}

} // namespace presentationtest
