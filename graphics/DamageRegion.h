// The parts of the screen a frame draws again: a few rectangles, merged as they come in.
#pragma once

#include "graphics/GraphicsTypes.h"

/// Rectangles clipped to the screen; overlapping ones are merged, and when the list is full the
/// new rectangle joins the one it grows least. Nothing is allocated.
class DamageRegion {
public:
    static constexpr int kCapacity = 12;

    /// Empties the region and sets the screen its rectangles are clipped to.
    void reset(const IntRect& screen);
    void add(const IntRect& rect);
    void add(const DamageRegion& other);
    /// The whole screen.
    void addScreen() { add(m_screen); }

    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    const IntRect& operator[](int index) const { return m_rects[index]; }
    const IntRect& screen() const { return m_screen; }

private:
    void insert(IntRect rect);

    IntRect m_rects[kCapacity];
    int m_count = 0;
    IntRect m_screen;
};

/// The smallest rectangle holding both (an empty one holds nothing).
IntRect rectUnion(const IntRect& a, const IntRect& b);
/// The common part; empty (zero width or height) when they do not meet.
IntRect rectIntersection(const IntRect& a, const IntRect& b);
bool isEmptyRect(const IntRect& rect);
bool rectsOverlap(const IntRect& a, const IntRect& b);
/// a holds every pixel of b.
bool rectContains(const IntRect& a, const IntRect& b);
