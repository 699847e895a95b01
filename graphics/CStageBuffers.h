// The kept pictures of a frame's drawing stages: each stage's result stays from one frame to the
// next, so a frame draws again only where something changed and takes the rest from before.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <array>

/// Every stage draws on the window's back buffer, which is never swapped: the parts a frame
/// changed are copied from it to the screen. What the stages before the last drew is saved in
/// off-screen colour buffers, from which the next stage starts. (Drawing itself stays on the
/// window: the driver rasterises its own buffer and an off-screen one a hair apart.)
class CStageBuffers {
public:
    static constexpr int kStageCount = 3;

    CStageBuffers() = default;
    ~CStageBuffers() { destroy(); }
    CStageBuffers(const CStageBuffers&) = delete;
    CStageBuffers& operator=(const CStageBuffers&) = delete;

    /// Needs the window's OpenGL context current; false (and nothing made) when its driver
    /// cannot copy part of the back buffer to the screen or lacks framebuffer objects.
    bool create(int width, int height);
    void destroy();
    bool isReady() const { return m_ready; }

    /// rect of the back buffer, as the stage drew it, into the stage's saved picture.
    void save(int stage, const IntRect& rect);
    /// rect of the stage's saved picture back onto the back buffer.
    void restore(int stage, const IntRect& rect);
    /// Drawing from now on touches only rect (screen pixels, top-left origin).
    void scissor(const IntRect& rect);
    void endScissor();
    /// rect of the back buffer onto the screen.
    void present(const IntRect& rect);

private:
    void copy(unsigned from, unsigned to, const IntRect& rect);

    std::array<unsigned, kStageCount - 1> m_framebuffers{};
    std::array<unsigned, kStageCount - 1> m_colours{};
    int m_width = 0, m_height = 0;
    bool m_ready = false;
};
