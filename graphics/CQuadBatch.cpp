// Image quads batched by texture: one material and one draw call per run of a texture.
#include "graphics/CQuadBatch.h"

#include <irrlicht/irrlicht.h>

using namespace irr;

static_assert(CQuadBatch::kCapacity * 4 <= 65536, "16-bit indices address every vertex of a full batch");

CQuadBatch::CQuadBatch()
{
    for (std::size_t quad = 0; quad < kCapacity; ++quad) {
        const auto first = static_cast<u16>(quad * 4);
        const u16 pattern[6] = {first, static_cast<u16>(first + 1), static_cast<u16>(first + 2),
                                first, static_cast<u16>(first + 2), static_cast<u16>(first + 3)};
        for (std::size_t i = 0; i < 6; ++i)
            m_indices[quad * 6 + i] = pattern[i];
    }
    m_material.Lighting = false;
    m_material.ZBuffer = video::ECFN_NEVER;
    m_material.ZWriteEnable = false;
    m_material.BackfaceCulling = false;
    m_material.MaterialType = video::EMT_ONETEXTURE_BLEND;
    // Pictures without alpha were colour-keyed at load, so their only transparent pixels are the
    // magenta ones; the vertex alpha carries the node's opacity.
    m_material.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA,
                                                                video::EMFN_MODULATE_1X,
                                                                video::EAS_TEXTURE | video::EAS_VERTEX_COLOR);
    // The engine's material copy keeps the texture matrices it finds, so a material that already
    // has them costs no allocation per draw.
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
        m_material.setTextureMatrix(layer, core::IdentityMatrix);
    m_opaqueMaterial = m_material;
    m_opaqueMaterial.MaterialType = video::EMT_SOLID;
    m_opaqueMaterial.MaterialTypeParam = 0.0f;
}

void CQuadBatch::begin()
{
    m_open = true;
}

void CQuadBatch::end()
{
    flush();
    m_open = false;
}

void CQuadBatch::add(video::IVideoDriver* driver, video::ITexture* texture, const video::S3DVertex (&corners)[4], bool opaque)
{
    if (m_quads > 0 && (texture != m_texture || driver != m_driver || m_quads == kCapacity))
        flush();
    m_allOpaque = m_allOpaque && opaque;
    m_driver = driver;
    m_texture = texture;
    for (std::size_t i = 0; i < 4; ++i)
        m_vertices[m_quads * 4 + i] = corners[i];
    ++m_quads;
    if (!m_open)
        flush();
}

void CQuadBatch::flush()
{
    if (m_quads == 0 || m_driver == nullptr)
        return;
    video::SMaterial& material = m_allOpaque ? m_opaqueMaterial : m_material;
    material.setTexture(0, m_texture);
    m_driver->setMaterial(material);
    m_driver->draw2DVertexPrimitiveList(m_vertices.data(), static_cast<u32>(m_quads * 4), m_indices.data(),
                                        static_cast<u32>(m_quads * 2), video::EVT_STANDARD, scene::EPT_TRIANGLES,
                                        video::EIT_16BIT);
    ++m_drawCalls;
    m_quads = 0;
    m_allOpaque = true;
}

void CQuadBatch::discard()
{
    m_quads = 0;
    m_allOpaque = true;
    m_open = false;
    m_driver = nullptr;
    m_texture = nullptr;
}
