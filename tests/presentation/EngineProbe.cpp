// Texture pixels and material flags through the engine.
#include "EngineProbe.h"

#include "graphics/CNode3D.h"

#include <irrlicht/irrlicht.h>

#include <cstring>

namespace presentationtest {

// Reads engine state straight from Irrlicht for the tests: a texture is locked, copied and
// unlocked again, and the two lighting checks share one count over a node's materials.
std::vector<std::uint32_t> texturePixels(irr::video::ITexture* texture, int& width, int& height)
{
    width = height = 0;
    if (texture == nullptr)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(texture->lock(irr::video::ETLM_READ_ONLY));
    if (bytes == nullptr)
        return {};
    width = static_cast<int>(texture->getSize().Width);
    height = static_cast<int>(texture->getSize().Height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Rows are copied singly because the pitch may be wider than width * 4 bytes, and one block
    // copy would take the padding along.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width], bytes + static_cast<std::size_t>(y) * texture->getPitch(),
                    static_cast<std::size_t>(width) * 4);
    texture->unlock();
    return pixels;
}

namespace {

// A missing engine node gives 0 of 0, which is why both callers also ask for count > 0.
int litMaterials(const CNode3D& node, int& count)
{
    irr::scene::ISceneNode* engineNode = node.getEngineNode();
    count = engineNode ? static_cast<int>(engineNode->getMaterialCount()) : 0;
    int lit = 0;
    for (int i = 0; i < count; ++i)
        lit += engineNode->getMaterial(static_cast<irr::u32>(i)).Lighting ? 1 : 0;
    return lit;
}

} // namespace

bool allMaterialsLit(const CNode3D& node)
{
    int count = 0;
    return litMaterials(node, count) == count && count > 0;
}

bool noMaterialLit(const CNode3D& node)
{
    int count = 0;
    return litMaterials(node, count) == 0 && count > 0;
}

} // namespace presentationtest
