// What the 3D scene will draw this frame, node by node: a key of each shown node's look and the
// screen rectangle it may cover, so that two frames' scenes can be compared without drawing.
#pragma once

#include "graphics/DamageRegion.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace irr::scene {
class ISceneManager;
class ISceneNode;
}

class Scene3DState {
public:
    static constexpr std::size_t kCapacity = 2048;

    /// Reads the scene as the next draw of it will find it; frame is the frame's number, which
    /// the key of a node that animates by itself inside the draw takes in.
    void capture(irr::scene::ISceneManager* scene, const IntRect& screen, std::uint32_t frame);
    /// Whether the scene draws anything (the root holds more than the camera).
    bool isEmpty() const { return m_count == 0; }
    /// Every shown node's rectangle together.
    const IntRect& bounds() const { return m_bounds; }
    /// The same nodes with the same looks, places and camera and lights.
    bool operator==(const Scene3DState& other) const;

    /// The rectangles of nodes that appeared, went or changed; the whole scene's when the camera
    /// or the lights changed.
    friend void addSceneDamage(const Scene3DState& previous, const Scene3DState& current, DamageRegion& damage);

private:
    struct Entry {
        const irr::scene::ISceneNode* node = nullptr;
        std::uint64_t key = 0;
        IntRect bounds;
    };
    void visit(irr::scene::ISceneNode* node, const float (&viewProjection)[16]);

    std::array<Entry, kCapacity> m_entries;
    std::size_t m_count = 0;
    std::uint64_t m_globalKey = 0;   // camera, lights, ambient light
    IntRect m_bounds;
    IntRect m_screen;
    std::uint32_t m_frame = 0;
    bool m_overflowed = false;
};
