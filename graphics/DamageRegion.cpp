// The damage region of a frame: clipped, merged rectangles.
#include "graphics/DamageRegion.h"

#include <algorithm>
#include <cstdint>

namespace {

// Keeps a small set of screen rectangles that together cover everything added since the last
// reset. Each addition is clipped to the screen, dropped if empty, and then merged until it
// overlaps no stored rectangle. The stored ones are thus non-empty and disjoint, though a union
// may also cover pixels nobody added. The 64-bit area keeps the growth comparison from
// overflowing.
std::int64_t area(const IntRect& rect)
{
    return static_cast<std::int64_t>(rect.width()) * rect.height();
}

} // namespace

bool isEmptyRect(const IntRect& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

IntRect rectUnion(const IntRect& a, const IntRect& b)
{
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

IntRect rectIntersection(const IntRect& a, const IntRect& b)
{
    // Edges that only touch give zero width: spans 0 to 10 and 10 to 20 meet at left 10, right 10,
    // which counts as empty.
    const IntRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return isEmptyRect(common) ? IntRect{} : common;
}

bool rectsOverlap(const IntRect& a, const IntRect& b)
{
    return !isEmptyRect(rectIntersection(a, b));
}

bool rectContains(const IntRect& a, const IntRect& b)
{
    return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}

void DamageRegion::reset(const IntRect& screen)
{
    m_screen = screen;
    m_count = 0;
}

void DamageRegion::add(const IntRect& rect)
{
    const IntRect clipped = rectIntersection(rect, m_screen);
    if (!isEmptyRect(clipped))
        insert(clipped);
}

void DamageRegion::add(const DamageRegion& other)
{
    for (int i = 0; i < other.m_count; ++i)
        add(other.m_rects[i]);
}

// A rectangle that overlaps another is merged with it, and the union is inserted again, since
// it may now overlap a third. A full list takes the rectangle into the one it grows least.
void DamageRegion::insert(IntRect rect)
{
    for (int i = 0; i < m_count; ++i) {
        if (rectContains(m_rects[i], rect))
            return;
        if (rectsOverlap(m_rects[i], rect)) {
            rect = rectUnion(rect, m_rects[i]);
            // The last entry fills the gap, so indices do not survive an insertion. Each merge
            // shortens the list by one, which ends the recursion.
            m_rects[i] = m_rects[--m_count];
            insert(rect);
            return;
        }
    }
    if (m_count < kCapacity) {
        m_rects[m_count++] = rect;
        return;
    }
    int best = 0;
    // Growth is the area added by the union: a 10 x 10 square joined with another 10 pixels to its
    // right becomes 30 x 10, growing by 200.
    std::int64_t bestGrowth = area(rectUnion(m_rects[0], rect)) - area(m_rects[0]);
    for (int i = 1; i < m_count; ++i) {
        const std::int64_t growth = area(rectUnion(m_rects[i], rect)) - area(m_rects[i]);
        if (growth < bestGrowth) {
            best = i;
            bestGrowth = growth;
        }
    }
    rect = rectUnion(rect, m_rects[best]);
    m_rects[best] = m_rects[--m_count];
    insert(rect);
}
