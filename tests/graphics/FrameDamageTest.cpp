// The damage of a frame: rectangles clipped and merged, and what two frames' stage lists differ in.
#include "graphics/DamageRegion.h"
#include "graphics/FrameDrawList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a DamageRegion clips, merges and fills up, then what addListDamage puts into one when
// two frames' draw lists are compared. Small helpers build the lists from quads and turn a region
// into a vector or a summed area. The list test compares area and containment, so it does not
// depend on the order in which damage was found.
const IntRect kScreen{0, 0, 1024, 1536};

std::vector<IntRect> rects(const DamageRegion& damage)
{
    std::vector<IntRect> all;
    for (int i = 0; i < damage.count(); ++i)
        all.push_back(damage[i]);
    return all;
}

std::int64_t area(const DamageRegion& damage)
{
    // Overlapping rectangles would be counted twice, so this equals the covered area only while
    // the region keeps its rectangles apart.
    std::int64_t total = 0;
    for (const IntRect& r : rects(damage))
        total += static_cast<std::int64_t>(r.width()) * r.height();
    return total;
}

/// A quad item of a 10 x 10 picture at (x, y + 20), clear of the screen's edge, of picture
/// version `version`.
DrawItem quad(float x, float y, std::uint64_t version = 1)
{
    DrawItem item;
    // The same made-up address goes into each quad, so two quads can differ only in place and
    // picture version.
    item.quad.texture = reinterpret_cast<irr::video::ITexture*>(0x1000);
    item.quad.pictureVersion = version;
    y += 20;
    // Corners run clockwise from the top left: quad(100, 0) covers (100, 20) to (110, 30).
    const float xs[4] = {x, x + 10, x + 10, x}, ys[4] = {y, y, y + 10, y + 10};
    for (int i = 0; i < 4; ++i)
        item.quad.corners[i].Pos = {xs[i], ys[i], 0.0f};
    item.bounds = quadBounds(item.quad.corners);
    return item;
}

FrameDrawList list(const std::vector<DrawItem>& items)
{
    FrameDrawList drawn;
    for (const DrawItem& item : items)
        drawn.add(item);
    return drawn;
}

} // namespace

TEST(DamageRegionTest, ClipsMergesOverlapsAndKeepsApartWhatIsApart)
{
    DamageRegion damage;
    damage.reset(kScreen);
    damage.add(IntRect{-20, -20, 10, 10});        // clipped to the screen
    damage.add(IntRect{100, 100, 200, 200});
    damage.add(IntRect{150, 150, 250, 250});      // overlaps the one before: merged
    damage.add(IntRect{120, 120, 130, 130});      // inside: nothing new
    damage.add(IntRect{2000, 0, 2100, 10});       // off the screen: nothing
    damage.add(IntRect{5, 5, 5, 50});             // empty: nothing
    // The two overlapping squares become their bounding box, 100 to 250 both ways. The comparison
    // also fixes the order of the rectangles.
    EXPECT_EQ(rects(damage), (std::vector<IntRect>{{0, 0, 10, 10}, {100, 100, 250, 250}}));
}

TEST(DamageRegionTest, AFullRegionTakesANewRectangleIntoTheOneItGrowsLeast)
{
    DamageRegion damage;
    damage.reset(kScreen);
    // Steps of 80 leave gaps of 70 between the rectangles. The last one stays inside the 1024-wide
    // screen only up to a capacity of 13.
    for (int i = 0; i < DamageRegion::kCapacity; ++i)
        damage.add(IntRect{i * 80, 0, i * 80 + 10, 10});
    damage.add(IntRect{12, 0, 20, 10});   // beside the first
    ASSERT_EQ(damage.count(), DamageRegion::kCapacity);
    // Joined with the first, the box is 0 to 20 wide and grows by 100 pixels; joined with the
    // second it would be 12 to 90 and grow by 680.
    EXPECT_EQ(area(damage), 20 * 10 + (DamageRegion::kCapacity - 1) * 100);
    for (const IntRect& r : rects(damage))
        EXPECT_FALSE(r == (IntRect{12, 0, 20, 10})) << "joined, not kept apart";
}

TEST(FrameDrawListTest, DamageIsWhatChangedAppearedOrWentAndNothingElse)
{
    const std::vector<DrawItem> before = {quad(0, 0), quad(100, 0), quad(200, 0), quad(300, 0)};
    struct Case {
        const char* what;
        std::vector<DrawItem> after;
        std::vector<IntRect> damage;
    };
    // Taken from the quads rather than written out, so the expected damage follows whatever
    // quadBounds returns.
    const IntRect at100 = quad(100, 0).bounds, at200 = quad(200, 0).bounds;
    const Case cases[] = {
        {"the same frame", before, {}},
        {"a new picture in the same place", {quad(0, 0), quad(100, 0, 2), quad(200, 0), quad(300, 0)}, {at100}},
        {"a move", {quad(0, 0), quad(100, 0), quad(200, 50), quad(300, 0)}, {at200, quad(200, 50).bounds}},
        {"one inserted", {quad(0, 0), quad(500, 500), quad(100, 0), quad(200, 0), quad(300, 0)}, {quad(500, 500).bounds}},
        {"one gone", {quad(0, 0), quad(200, 0), quad(300, 0)}, {at100}},
        {"two swapped", {quad(100, 0), quad(0, 0), quad(200, 0), quad(300, 0)}, {at100}},   // one of them is redrawn over the other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageRegion damage;
        damage.reset(kScreen);
        addListDamage(list(before), list(c.after), damage);
        std::int64_t expected = 0;
        for (const IntRect& r : c.damage)
            expected += static_cast<std::int64_t>(r.width()) * r.height();
        // Equal area rules out extra damage, and the loop below rules out damage in the wrong
        // place. Joining a move's old and new places would add the gap between them and fail here.
        EXPECT_EQ(area(damage), expected);
        for (const IntRect& r : c.damage) {
            bool held = false;
            for (const IntRect& d : rects(damage))
                held = held || rectContains(d, r);
            EXPECT_TRUE(held) << r.left << "," << r.top;
        }
    }
}
