// Copying a clip's frame into a 32-bit picture the way the game does.
#pragma once

#include <cstdint>

class CVideoClip;

/// A 32-bit picture to copy into: bytes B, G, R, A per pixel, top row first.
struct FrameTarget {
    std::uint8_t* pixels = nullptr;
    std::int32_t pitch = 0;    // bytes from one row to the next
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// Copies the clip's new frame into the target: MPEG frames straight, AVI frames flipped
/// from their bottom-up 24-bit rows; every pixel opaque. The part of the frame that fits is
/// copied. False (target untouched) when the clip has no new frame.
bool copyFrame(const CVideoClip& clip, const FrameTarget& target);
