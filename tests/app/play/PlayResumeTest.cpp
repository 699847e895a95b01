// A play interrupted by a restart and taken up against the same cabinet: its stake is counted
// once when the shell took it and not at all when it did not, and the shell's "term" during the
// resumed play pays what the play owes, once.
#include "tests/app/LedgerHarness.h"

#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CX11Window.h"
#include "presentation/SceneLookup.h"
#include "presentation/WinPlanPanel.h"
#include "rules/WinPlan.h"
#include "tests/app/HarnessScene.h"
#include "tests/support/GameMediaRows.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

constexpr int kCollect = 1;
constexpr int kStart = 7;

/// After the restart: a stake the shell took plays on to its win's decision and is collected;
/// one it did not take leaves the game in Idle. The books balance either way.
void finishRestartedPlay(LedgerHarness& h, bool taken)
{
    ASSERT_TRUE(h.runUntil([&] { return atDecision(h) || h.state() == PlayState::Idle; }, 20.0))
        << playStateName(h.state());
    EXPECT_EQ(atDecision(h), taken);
    if (atDecision(h))
        h.tap(kCollect);
    ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
    h.run(0.5);
    h.expectBooksBalance();
}

/// Once a "term" has ended the game: the next start finds the play's end taken, and the one
/// play counted balances the books.
void restartAfterTerm(LedgerHarness& h)
{
    h.syncLink();
    CEngine::get().setQuit(false);
    h.restart();
    ASSERT_TRUE(h.runUntilState(PlayState::Idle, 5.0)) << playStateName(h.state());
    h.expectBooksBalance();
    EXPECT_EQ(h.plays(), 1);
}

} // namespace

// The restart comes after the stake went out and before the game saw the shell's answer.
TEST(PlayResumeTest, AStakeAnsweredJustBeforeARestartIsCountedOnceIfTakenAndDroppedIfRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> cabinet;
        bool taken;
    };
    for (const Case& c : { Case{ "taken", {}, true }, Case{ "refused", { "--refuse-every", "1" }, false } }) {
        SCOPED_TRACE(c.name);
        LedgerHarness h(c.cabinet);
        h.armReelWin(kRowBlue7s);
        h.tap(kStart);
        ASSERT_EQ(h.game().keeper().current().step, PlayStep::StakeOut);
        h.syncLink();
        h.restart();
        finishRestartedPlay(h, c.taken);
        EXPECT_EQ(h.plays(), c.taken ? 1 : 0) << "counted once";
        EXPECT_EQ(h.cashIn(), c.taken ? 50 : 0);
        EXPECT_EQ(h.cashOut() > 0, c.taken);
    }
}

// Resumed with the reels on their way to a win, or with the win at the gamble decision, the
// shell's "term" settles the play with that win; the next start finds its end taken.
TEST(PlayResumeTest, TermDuringAResumedPlayPaysWhatThePlayOwesOnce)
{
    struct Case {
        const char* name;
        bool atDecision;   // restarted at the decision; otherwise as the reels spin
    };
    for (const Case c : { Case{ "spin", false }, Case{ "decision", true } }) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        h.armReelWin(kRowBlue7s);
        h.tap(kStart);
        ASSERT_TRUE(h.runUntil([&] { return c.atDecision ? atDecision(h) : h.state() == PlayState::Spinning; }, 20.0));
        const long owed = c.atDecision ? h.record().lineResult.value : h.game().keeper().current().decided.amount;
        ASSERT_GT(owed, 0);
        h.restart();
        EXPECT_EQ(h.state(), c.atDecision ? PlayState::Win : PlayState::Spinning);
        h.shell().setQuitCallback([] { CEngine::get().setQuit(true); });
        ASSERT_EQ(h.cabinet().ask("term"), kCabinetOk);
        ASSERT_TRUE(h.runUntil([] { return CEngine::get().isQuitting(); }, 5.0));
        h.half().end();
        ASSERT_NO_FATAL_FAILURE(restartAfterTerm(h));
        EXPECT_EQ(h.cashOut(), owed);
    }
}

// The game ends with its stake unanswered, the shell away: the play is kept, and the next start
// learns from the shell whether it took the stake.
TEST(PlayResumeTest, AQuitWithTheStakeUnansweredLeavesItToTheNextStart)
{
    struct Case {
        const char* drop;
        bool taken;
    };
    for (const Case c : { Case{ "after-stake", true }, Case{ "before-stake", false } }) {
        SCOPED_TRACE(c.drop);
        LedgerHarness h;
        ASSERT_TRUE(h.startPlayAsTheLinkDrops(c.drop));
        CEngine::get().setQuit(true);   // the window closed, say
        EXPECT_FALSE(h.frame());
        h.half().end();
        CEngine::get().setQuit(false);
        EXPECT_EQ(h.game().keeper().current().step, PlayStep::StakeOut) << "kept for the next start";
        h.listen();
        h.restart();
        finishRestartedPlay(h, c.taken);
        EXPECT_EQ(h.plays(), c.taken ? 1 : 0);
    }
}

// "term" in the moment between the stake's answer and the spin: the stake the shell took is
// counted, and the play ends under its id.
TEST(PlayResumeTest, TermJustAfterTheStakesAnswerCountsThePlayOnce)
{
    LedgerHarness h;
    h.shell().setQuitCallback([] { CEngine::get().setQuit(true); });
    h.tap(kStart);
    h.syncLink();
    ASSERT_EQ(h.state(), PlayState::Starting);
    ASSERT_TRUE(h.shell().isPlayStartAcknowledged());
    ASSERT_EQ(h.cabinet().ask("term"), kCabinetOk);
    ASSERT_TRUE(cabinettest::eventually([] { return CEngine::get().isQuitting(); }));
    h.half().end();   // before another frame could spin the reels
    ASSERT_NO_FATAL_FAILURE(restartAfterTerm(h));
}

// A start builds the scene with the £1 win plan; a play restored at another stake shows its own
// stake's panel, so the screen never names a stake other than the one taken.
TEST(PlayResumeTest, AResumedPlayShowsTheWinPlanOfItsOwnStake)
{
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
    HarnessScene scene(scenetest::gameMediaRows({ "Winplan*", "Stake*" }));
    ASSERT_TRUE(scene.open()) << scene.failure();
    constexpr int kBetUp = 5;
    LedgerHarness h;
    for (int press = 0; press < 3 && h.record().selectedStake != 200; ++press)
        h.tap(kBetUp);
    ASSERT_EQ(h.record().selectedStake, 200);
    h.tap(kStart);
    ASSERT_TRUE(h.runUntilState(PlayState::Spinning, 20.0)) << playStateName(h.state());
    h.record().selectedStake = 100;   // as a fresh start's scene shows it
    showWinPlanPanel();
    ASSERT_TRUE(findImage(kStakeMedia[1].background)->m_visible);
    h.restart();
    EXPECT_EQ(h.state(), PlayState::Spinning);
    for (const StakeMedia& panel : kStakeMedia)
        EXPECT_EQ(findImage(panel.background)->m_visible, panel.stake == 200) << panel.background;
}
