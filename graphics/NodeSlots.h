// The game's own values an image or 3D node carries.
#pragma once

#include <array>
#include <cstdint>

/// 32 values of pointer size that the game keeps on a node (a name, the reels' figures).
class NodeSlots {
public:
    static constexpr int kCount = 32;

    /// Stores value in slot index; -1 (and nothing changed) when index is outside 0..31.
    int set(int index, std::intptr_t value);
    /// The value in slot index; 0 when index is outside 0..31.
    std::intptr_t get(int index) const;

private:
    std::array<std::intptr_t, kCount> m_values{};
};
