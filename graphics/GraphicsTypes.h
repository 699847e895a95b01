// Small value types shared by the graphics classes.
#pragma once

#include <cstdint>

/// A pixel rectangle: left, top, right, bottom (right and bottom exclusive).
struct IntRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const IntRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

/// Three floats: a position, a scale, an angle triple or a colour of an animation.
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

/// Anchors of an image node: edges and centre; any other value is an offset in pixels from the
/// left or top edge.
inline constexpr std::int32_t kAnchorLeft = -1;
inline constexpr std::int32_t kAnchorTop = -2;
inline constexpr std::int32_t kAnchorRight = -3;
inline constexpr std::int32_t kAnchorBottom = -4;
inline constexpr std::int32_t kAnchorCentre = -5;   // the default of both axes
