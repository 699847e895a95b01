// Reading engine state in a test: texture pixels and material flags (the engine's headers
// compile only as C++17, so the tests reach them through here).
#pragma once

#include <cstdint>
#include <vector>

namespace irr::video { class ITexture; }
class CNode3D;

namespace presentationtest {

/// The texture's ARGB pixels row by row from the top; empty when it cannot be locked.
std::vector<std::uint32_t> texturePixels(irr::video::ITexture* texture, int& width, int& height);
/// Whether every material of the node has lighting switched on.
bool allMaterialsLit(const CNode3D& node);
/// Whether every material of the node has lighting switched off.
bool noMaterialLit(const CNode3D& node);

} // namespace presentationtest
