// Painting a rectangle of one 32-bit ARGB pixel buffer into another: scaled, turned about a
// pivot, colour-keyed or alpha-blended, with gamma and opacity.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <cstdint>

/// Pixel formats of the buffers (only 32-bit ARGB is used).
enum class PainterPixelFormat { Argb32 };

class PicturePainter {
public:
    /// The one process-wide painter of the framework and the reel build (main thread).
    static PicturePainter& get();

    /// Paints the source rectangle (null: the whole source) into the destination rectangle
    /// (null: the whole destination; right or bottom -1: the source's size) with source-over
    /// blending. Modes 1 and 2 return false without painting; modes above 2 return true.
    bool paint(const std::uint32_t* source, int sourceWidth, int sourceHeight, int sourcePitch, const IntRect* sourceRect,
               std::uint32_t* destination, int destinationWidth, int destinationHeight, int destinationPitch,
               const IntRect* destinationRect);

    // Settings (defaults as constructed).
    float m_pivotX = 0.0f, m_pivotY = 0.0f;   // destination pixels
    float m_angle = 0.0f;                      // degrees
    float m_gamma = 0.0f;                      // 0: unchanged
    float m_opacity = 0.0f;                    // 0: unchanged; else multiplies the source alpha
    bool m_useAlpha = false;                   // clear: exact magenta is transparent
    std::int32_t m_placement = 0;              // 0 rectangle corner becomes its centre; 1 as given; 2, 3, 4 moved by (w, h), (0, h), (w, 0)
    std::int32_t m_mode = 0;
    PainterPixelFormat m_sourceFormat = PainterPixelFormat::Argb32;
    PainterPixelFormat m_destinationFormat = PainterPixelFormat::Argb32;
    std::int32_t m_sourceRotateFlip = 0;       // 0 none; 1-3 turned 90/180/270; 4-7 the same flipped horizontally
    std::int32_t m_destinationRotateFlip = 0;
};
