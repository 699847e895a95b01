// Image quads that follow one another with the same texture, drawn as one call with one material.
#pragma once

#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>

#include <array>
#include <cstddef>

namespace irr::video {
class ITexture;
class IVideoDriver;
}

/// Collects the quads of a drawing pass. A quad whose texture differs from the waiting ones
/// draws those first, so the order on screen is the order of add(). Every quad draws with the
/// texture's alpha times the vertex colour's alpha (255 for opaque nodes), so opaque and
/// translucent nodes of one picture share the material; a run of quads that are all opaque
/// (their picture has no transparent pixel and they are drawn at full alpha) is drawn without
/// blending, which gives the same pixels for less work. Nothing is allocated after construction.
class CQuadBatch {
public:
    static constexpr std::size_t kCapacity = 1024;   // quads per draw call

    CQuadBatch();

    /// Quads wait from now on until the texture changes, the batch fills or end() is called.
    void begin();
    /// Draws what waits; later quads draw one by one until the next begin().
    void end();
    /// Adds a quad of texture with its corners in order (top-left, top-right, bottom-right,
    /// bottom-left before any turn).
    void add(irr::video::IVideoDriver* driver, irr::video::ITexture* texture, const irr::video::S3DVertex (&corners)[4],
             bool opaque = false);
    /// Draws the waiting quads now.
    void flush();
    /// Forgets the waiting quads without drawing them (the driver is going away).
    void discard();

    /// Draw calls made since the counter was last cleared (tests, benchmarks).
    std::size_t getDrawCalls() const { return m_drawCalls; }
    void clearDrawCalls() { m_drawCalls = 0; }

private:
    std::array<irr::video::S3DVertex, kCapacity * 4> m_vertices;
    std::array<irr::u16, kCapacity * 6> m_indices;
    irr::video::SMaterial m_material;
    irr::video::SMaterial m_opaqueMaterial;
    irr::video::IVideoDriver* m_driver = nullptr;
    irr::video::ITexture* m_texture = nullptr;
    std::size_t m_quads = 0;
    bool m_allOpaque = true;   // every waiting quad is opaque
    std::size_t m_drawCalls = 0;
    bool m_open = false;
};
