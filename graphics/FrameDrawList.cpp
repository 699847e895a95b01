// Gathered stage items and the damage between two frames' lists of them.
#include "graphics/FrameDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/// How far ahead the comparison looks for an item that was inserted or removed.
constexpr std::size_t kLookAhead = 8;

bool sameItem(const DrawItem& a, const DrawItem& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == DrawItem::Kind::Scene3D)
        return true;
    const DrawQuad& p = a.quad;
    const DrawQuad& q = b.quad;
    return p.texture == q.texture && p.pictureVersion == q.pictureVersion && p.opaque == q.opaque &&
           std::memcmp(p.corners, q.corners, sizeof p.corners) == 0;
}

/// Index of the first item from start (within the look-ahead) equal to item; count when none.
std::size_t findAhead(const FrameDrawList& list, std::size_t start, const DrawItem& item)
{
    const std::size_t end = std::min(list.size(), start + kLookAhead);
    for (std::size_t i = start; i < end; ++i)
        if (sameItem(list[i], item))
            return i;
    return list.size();
}

} // namespace

static_assert(sizeof(irr::video::S3DVertex) == 36, "corners compare as bytes: no padding inside a vertex");

bool FrameDrawList::add(const DrawItem& item)
{
    if (m_count >= kCapacity) {
        m_overflowed = true;
        return false;
    }
    m_items[m_count++] = item;
    return true;
}

// Walks both lists at once: equal items are kept, an item found a little further on the other
// side means the ones before it were inserted or removed, anything else changed on both sides.
void addListDamage(const FrameDrawList& previous, const FrameDrawList& current, DamageRegion& damage)
{
    std::size_t i = 0, j = 0;
    while (i < previous.size() && j < current.size()) {
        if (sameItem(previous[i], current[j])) {
            ++i;
            ++j;
            continue;
        }
        const std::size_t inPrevious = findAhead(previous, i + 1, current[j]);
        const std::size_t inCurrent = findAhead(current, j + 1, previous[i]);
        if (inCurrent < current.size() && (inPrevious >= previous.size() || inCurrent - j <= inPrevious - i)) {
            for (; j < inCurrent; ++j)
                damage.add(current[j].bounds);
        } else if (inPrevious < previous.size()) {
            for (; i < inPrevious; ++i)
                damage.add(previous[i].bounds);
        } else {
            damage.add(previous[i++].bounds);
            damage.add(current[j++].bounds);
        }
    }
    for (; i < previous.size(); ++i)
        damage.add(previous[i].bounds);
    for (; j < current.size(); ++j)
        damage.add(current[j].bounds);
}

// A pixel is drawn when its centre is inside the quad; the engine draws image quads shifted
// 0.375 of a pixel right and down, so the quad may reach one pixel past its far edges, never
// before its near ones (a quad whose top is the screen's bottom touches nothing on it).
IntRect quadBounds(const irr::video::S3DVertex (&corners)[4])
{
    float left = corners[0].Pos.X, right = left, top = corners[0].Pos.Y, bottom = top;
    for (const irr::video::S3DVertex& v : corners) {
        left = std::min(left, v.Pos.X);
        right = std::max(right, v.Pos.X);
        top = std::min(top, v.Pos.Y);
        bottom = std::max(bottom, v.Pos.Y);
    }
    return {static_cast<std::int32_t>(std::floor(left)), static_cast<std::int32_t>(std::floor(top)),
            static_cast<std::int32_t>(std::ceil(right)) + 1, static_cast<std::int32_t>(std::ceil(bottom)) + 1};
}
