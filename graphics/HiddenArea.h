// What the opaque pictures of the stage over the 3D scene hide: where a picture lets what lies
// under it show, read from its alpha once, and what of a rectangle stays visible under a frame's
// such pictures.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <irrlicht/S3DVertex.h>

#include <array>
#include <cstdint>
#include <vector>

/// For each texel row of a picture, the columns [begin, end) from the first to the last texel
/// whose alpha is below 255, widened by kMargin texels to each side and over the kMargin rows
/// either side (round the edges, as a repeating texture filters), so that filtering between
/// neighbouring texels stays inside; begin >= end when the row and its neighbours are opaque.
struct SeeThroughRows {
    static constexpr int kMargin = 2;
    int width = 0, height = 0;
    std::vector<std::int32_t> begin, end;
};

/// From ARGB pixels whose rows are rowPixels apart.
SeeThroughRows readSeeThrough(const std::uint32_t* pixels, int width, int height, int rowPixels);

/// A picture drawn upright, unmirrored, at full opacity and not shrunk, with whole-pixel corners:
/// its screen rectangle and which texel lands where.
struct HidingQuad {
    IntRect rect;
    float texelLeft = 0.0f, texelTop = 0.0f;   // texel coordinates at the rectangle's top-left
    float texelsPerPixelX = 1.0f, texelsPerPixelY = 1.0f;
    const SeeThroughRows* rows = nullptr;

    bool operator==(const HidingQuad& other) const;
};

/// False when the corners do not draw the picture so (turned, shrunk, mirrored, faded, between
/// whole pixels).
bool makeHidingQuad(const irr::video::S3DVertex (&corners)[4], const SeeThroughRows& rows, HidingQuad& quad);

/// The hiding pictures of one frame's stage, in any order. Nothing is allocated.
class HidingSet {
public:
    static constexpr int kCapacity = 8;

    void clear() { m_count = 0; }
    /// A quad past the capacity is left out: it then hides nothing.
    void add(const HidingQuad& quad);
    bool isEmpty() const { return m_count == 0; }
    bool operator==(const HidingSet& other) const;

    /// The smallest rectangle holding every pixel of rect that no picture hides; empty when
    /// they hide all of it.
    IntRect visibleBounds(const IntRect& rect) const;

private:
    std::array<HidingQuad, kCapacity> m_quads;
    int m_count = 0;
};
