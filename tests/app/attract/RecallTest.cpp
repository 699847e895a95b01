// The recall through the real flow: plays played against the cabinet, then in attract the
// operator's Cancel and Transfer held together open the recall on the newest play, with the
// reels at its stops and "RECALL" on the glass; Start turns to the older plays; the same lines
// close it and the reels go back to where they stood.
#include "tests/app/PlayHarness.h"

#include "app/PlayKeeper.h"
#include "app/attract/RecallView.h"
#include "engine/CClock.h"
#include "graphics/CInputs.h"
#include "presentation/GlassDisplays.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace playtest;

namespace {

std::array<int, kReelCount> stopsOf(const StoredPlay& play)
{
    return { play.stops[0], play.stops[1], play.stops[2] };
}

bool attractFrame(AttractHalf& attract)
{
    CClock::advanceMs(PlayHarness::kFrameMs);
    const bool goesOn = attract.stepFrame();
    CInputs::get().ClearEdges();
    return goesOn;
}

} // namespace

TEST(RecallTest, TheLastPlaysArePagedOverTheirOwnStops)
{
    IdleHarness harness;
    for (int play = 0; play < 3; ++play) {
        if (play == 1)
            harness.armReelWin(kRowCherries);
        else
            harness.armNothing();
        harness.tap(7);
        ASSERT_TRUE(harness.runUntil([&] { return harness.state() == PlayState::Win || harness.state() == PlayState::Idle; }, 20.0));
        if (harness.state() == PlayState::Win) {
            ASSERT_TRUE(harness.runUntilWinStep(WinState::Step::Decision, 10.0));
            harness.tap(1);   // collect
        }
        ASSERT_TRUE(harness.runUntilState(PlayState::Idle, 20.0));
    }
    const std::vector<StoredPlay> recent = harness.game().keeper().file().recent;
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_GT(recent[1].win, 0) << "the middle play won its cherries";

    // No money left: attract, where the operator opens the recall.
    harness.cabinet().ask("refund");
    harness.syncLinkAfterShellMessage();
    ASSERT_EQ(harness.shell().values().spendable.load(), 0);
    const std::array<int, kReelCount> ownStops = harness.game().rules().currentStops();
    AttractHalf attract(harness.game());
    ASSERT_TRUE(attract.begin());
    ASSERT_TRUE(attractFrame(attract));
    harness.press(RecallView::kCancelLine);
    harness.press(RecallView::kTransferLine);
    ASSERT_TRUE(attractFrame(attract));
    ASSERT_TRUE(attractFrame(attract));
    EXPECT_STREQ(shownMessage(), "RECALL 1/3");
    EXPECT_EQ(harness.game().rules().currentStops(), stopsOf(recent[0]));
    harness.release(RecallView::kCancelLine);
    harness.release(RecallView::kTransferLine);

    // Start turns the page; the page's texts name its play.
    harness.press(7);
    ASSERT_TRUE(attractFrame(attract));
    harness.release(7);
    ASSERT_TRUE(attractFrame(attract));
    EXPECT_STREQ(shownMessage(), "RECALL 2/3");
    EXPECT_EQ(harness.game().rules().currentStops(), stopsOf(recent[1]));
    for (int f = 0; f < 50 && std::string(shownMessage()).find("RECALL PLAY") == std::string::npos; ++f)
        ASSERT_TRUE(attractFrame(attract));
    EXPECT_EQ(std::string(shownMessage()), "RECALL PLAY " + std::to_string(recent[1].playId));

    harness.press(RecallView::kCancelLine);
    harness.press(RecallView::kTransferLine);
    ASSERT_TRUE(attractFrame(attract));
    EXPECT_EQ(harness.game().rules().currentStops(), ownStops) << "the reels go back";
    EXPECT_STREQ(shownMessage(), "");
    attract.end();
}
