// A run of texture pack pictures that a node shows one after another (a spinning coin). The
// frames are read from the pack once; showing one then points the node at the frame's part of
// the sheet, so a frame costs no pack read and no allocation.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <array>

class CNode2D;
namespace irr::video {
class ITexture;
}

class PictureFrames {
public:
    static constexpr int kMaxFrames = 32;

    /// Reads the frames made from format with 0 to count - 1; false (and no frames) when one is
    /// missing, as in a run without a screen. Loading again after a success does nothing.
    bool load(const char* format, int count);
    int count() const { return m_count; }
    /// The node shows the frame (taken modulo the count); nothing happens without frames or node.
    void show(CNode2D* node, int frame) const;

private:
    struct Frame {
        irr::video::ITexture* sheet = nullptr;
        IntRect part;
        int width = 0, height = 0;
        float rotation = 0.0f;
        char locator[96] = {};
    };

    std::array<Frame, kMaxFrames> m_frames{};
    int m_count = 0;
};
