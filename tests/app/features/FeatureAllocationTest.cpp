// The features' frames allocate nothing on the heap: only a frame in which the feature moves on
// to another step (lamps sent to the shell, node animations made) may, and the node functions
// the video device runs after drawing are counted with the frame.
#include "tests/app/features/FeatureTestSupport.h"

#include "engine/CClock.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace featuretest;
using playtest::PlayHarness;

namespace {

constexpr int kStart = 7;

struct FrameCount {
    int steadyFrames = 0;
    std::vector<std::string> allocating;   // steady frames that allocated, as "step (count)"
};

/// Frames of the feature from its second until it hands back to the award; stepOf names the
/// feature's step, act plays the player's part before each frame.
FrameCount countFeatureFrames(PlayHarness& harness, PlayState feature, const std::function<int()>& stepOf,
                              const std::function<void(int frame)>& act)
{
    FrameCount count;
    for (int frame = 0; frame < 2000 && harness.state() == feature; ++frame) {
        act(frame);
        harness.syncLink();   // the shell's answers to the last frame, outside the count
        const int before = stepOf();
        long allocations = 0;
        {
            alloctest::AllocationCount counter;
            CClock::advanceMs(PlayHarness::kFrameMs);
            harness.game().reels().tick();
            harness.half().stepFrame();
            runNodeFunctions();
            allocations = counter.count();
        }
        if (harness.state() != feature || stepOf() != before)
            continue;
        ++count.steadyFrames;
        if (allocations > 0)
            count.allocating.push_back(std::to_string(before) + " (" + std::to_string(allocations) + ")");
    }
    EXPECT_NE(harness.state(), feature) << "the feature did not end";
    return count;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += item + " ";
    return text;
}

} // namespace

TEST(FeatureAllocationTest, DodeVuduFramesAllocateNothingOnceDealt)
{
    PlayHarness harness;
    FeatureNodes nodes;
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::DodeVudu, 1000));
    const CashGrabState& wheel = harness.machine().cashGrab();
    int turning = -1;
    const FrameCount count = countFeatureFrames(harness, PlayState::CashGrab, [&] { return static_cast<int>(wheel.currentStep()); },
        [&](int frame) {
            if (wheel.currentStep() == CashGrabState::Step::Turning && turning < 0)
                turning = frame;
            if (turning >= 0 && frame == turning + 20)
                harness.shell().inputLine(kStart, 1);
        });
    EXPECT_GT(count.steadyFrames, 60);
    EXPECT_TRUE(count.allocating.empty()) << joined(count.allocating);
    // The flung tiles are counted too, as the device runs them.
    alloctest::AllocationCount flings;
    for (int frame = 0; frame < 100; ++frame)
        runNodeFunctions();
    EXPECT_EQ(flings.count(), 0);
}

TEST(FeatureAllocationTest, RoviDirazFramesAllocateNothingOnceTheGridIsLaidOut)
{
    PlayHarness harness;
    FeatureNodes nodes;
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(playIntoFeature(harness, FeatureKind::RoviDiraz, 7200));   // every coin lit, one carrying £4
    const LootShootState& grid = harness.machine().lootShoot();
    int decisions = 0;
    bool pressed = false;
    const FrameCount count = countFeatureFrames(harness, PlayState::LootShoot, [&] { return static_cast<int>(grid.currentStep()); },
        [&](int) {
            if (grid.currentStep() != LootShootState::Step::Decision) {
                pressed = false;
                return;
            }
            // Leave the first offer, take the second while TAKE IT shows.
            const bool wanted = decisions == 0 ? grid.isLeaveShowing() : !grid.isLeaveShowing();
            if (!pressed && wanted) {
                harness.shell().inputLine(kStart, 1);
                pressed = true;
                ++decisions;
            }
        });
    EXPECT_GT(count.steadyFrames, 60);
    EXPECT_TRUE(count.allocating.empty()) << joined(count.allocating);
}
