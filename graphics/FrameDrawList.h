// What one stage of a frame draws, gathered before it is drawn: the image quads in order and the
// place of the 3D scene among them, with what each one's pixels depend on.
#pragma once

#include "graphics/DamageRegion.h"
#include "graphics/GraphicsTypes.h"

#include <irrlicht/S3DVertex.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace irr::video { class ITexture; }

/// One textured quad as a node drew it. Two quads with equal fields put the same pixels on the
/// screen: the picture's version changes whenever its pixels do.
struct DrawQuad {
    irr::video::ITexture* texture = nullptr;
    std::uint64_t pictureVersion = 0;
    irr::video::S3DVertex corners[4];
    bool opaque = false;   // every pixel it covers is the picture's own, nothing shows through
    bool axisAligned = false;
};

/// A quad, or the 3D scene drawn at that point of the stage.
struct DrawItem {
    enum class Kind : std::uint8_t { Quad, Scene3D };
    Kind kind = Kind::Quad;
    DrawQuad quad;
    IntRect bounds;   // pixels the item may touch
};

/// The items of one stage in drawing order; fixed capacity, nothing allocated.
class FrameDrawList {
public:
    static constexpr std::size_t kCapacity = 4096;

    void clear() { m_count = 0; }
    /// False when the list is full (the stage then draws whole, see isOverflowed()).
    bool add(const DrawItem& item);
    std::size_t size() const { return m_count; }
    const DrawItem& operator[](std::size_t index) const { return m_items[index]; }
    bool isOverflowed() const { return m_overflowed; }
    void clearOverflow() { m_overflowed = false; }

private:
    std::array<DrawItem, kCapacity> m_items;
    std::size_t m_count = 0;
    bool m_overflowed = false;
};

/// Adds to damage the bounds of every item that is not in both lists in the same order with the
/// same fields: what is left is drawn alike in both frames. The 3D scene item takes part as a
/// fixed point; what changed inside it is the 3D scene's own damage.
void addListDamage(const FrameDrawList& previous, const FrameDrawList& current, DamageRegion& damage);

/// The screen rectangle a quad's corners may touch.
IntRect quadBounds(const irr::video::S3DVertex (&corners)[4]);
