// Reading an engine texture's pixels in a test (the engine's headers compile only as C++17).
#pragma once

#include <cstdint>
#include <vector>

namespace irr::video { class ITexture; }

namespace presentationtest {

/// The texture's ARGB pixels row by row from the top; empty when it cannot be locked.
std::vector<std::uint32_t> texturePixels(irr::video::ITexture* texture, int& width, int& height);

} // namespace presentationtest
