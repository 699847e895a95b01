// The steady frames of the play allocate nothing: waiting in Idle and watching the reels spin.
#include "tests/app/PlayHarness.h"
#include "tests/support/AllocationCounter.h"

#include "engine/CClock.h"

#include <gtest/gtest.h>


using namespace playtest;

namespace {

// One frame as the harness makes it, with only the play's own step counted; its allocations.
long countedFrame(PlayHarness& harness)
{
    harness.syncLink();
    CClock::advanceMs(PlayHarness::kFrameMs);
    harness.game().reels().tick();
    alloctest::AllocationCount count;
    harness.half().stepFrame();
    return count.count();
}

} // namespace

TEST(PlayAllocationTest, IdleAndSpinningFramesAllocateNothing)
{
    PlayHarness harness;
    ASSERT_TRUE(harness.begin());
    ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 1.0));
    harness.frame();   // the first Idle frame has settled everything entering Idle did

    long allocations = 0;
    for (int frame = 0; frame < 100; ++frame)
        allocations += countedFrame(harness);
    EXPECT_EQ(allocations, 0) << "in Idle";
    EXPECT_EQ(harness.state(), PlayState::Idle);

    harness.armNothing();
    harness.tap(7);
    ASSERT_TRUE(harness.runUntilState(PlayState::Spinning, 1.0));
    harness.frame();
    allocations = 0;
    int spinning = 0;
    while (harness.game().reels().isMoving() && spinning < 200) {
        allocations += countedFrame(harness);
        ++spinning;
    }
    EXPECT_GT(spinning, 20);
    EXPECT_EQ(allocations, 0) << "while the reels spin";
}
