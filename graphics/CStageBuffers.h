// The kept pictures of a frame's drawing stages: each stage's result stays from one frame to the
// next, so a frame draws again only where something changed and takes the rest from before.
#pragma once

#include "graphics/DamageRegion.h"
#include "graphics/GraphicsTypes.h"

#include <array>
#include <cstdint>
#include <vector>

/// Every stage draws on the window's back buffer, which is never swapped: the parts a frame
/// changed are copied from it to the screen. What the stages before the last drew is saved in
/// off-screen colour buffers, from which the next stage starts. (Drawing itself stays on the
/// window: the driver rasterises its own buffer and an off-screen one a hair apart.)
class CStageBuffers {
public:
    static constexpr int kStageCount = 3;
    /// Saved pictures: one for each stage before the last, then the ones the redraw check uses.
    enum Slot { kStageSlots = kStageCount - 1, kCheckTemporary = kStageSlots, kCheckStage0, kCheckStage1, kSlotCount };

    CStageBuffers() = default;
    ~CStageBuffers() { destroy(); }
    CStageBuffers(const CStageBuffers&) = delete;
    CStageBuffers& operator=(const CStageBuffers&) = delete;

    /// Needs the window's OpenGL context current; false (and nothing made) when its driver
    /// cannot copy part of the back buffer to the screen or lacks framebuffer objects.
    bool create(int width, int height);
    /// The redraw check's slots as well; false when they cannot be made.
    bool createCheckSlots();
    void destroy();
    bool isReady() const { return m_ready; }

    /// rect of the back buffer into a saved picture (a stage's, as it drew it, or a check slot).
    void save(int slot, const IntRect& rect);
    /// Every rectangle of damage into the saved picture, with one switch of the drawn buffer (the
    /// driver finishes its drawing at each switch).
    void save(int slot, const DamageRegion& damage);
    /// rect of a saved picture back onto the back buffer.
    void restore(int slot, const IntRect& rect);
    /// The whole back buffer as ARGB pixels, bottom row first (the redraw check).
    void readBack(std::vector<std::uint32_t>& pixels) const;
    /// Drawing from now on touches only rect (screen pixels, top-left origin).
    void scissor(const IntRect& rect);
    void endScissor();
    /// rect of the back buffer onto the screen.
    void present(const IntRect& rect);

private:
    bool makeSlots(int first, int count);
    void copy(unsigned from, unsigned to, const IntRect& rect);
    void blit(const IntRect& rect);

    std::array<unsigned, kSlotCount> m_framebuffers{};
    std::array<unsigned, kSlotCount> m_colours{};
    int m_width = 0, m_height = 0;
    bool m_ready = false;
};
