// The shell's link lost in the middle of a play, over the real socket: the cabinet drops the
// connection and listens again later. While it is down no play is taken and the glass says so;
// once the game is connected again the play under way ends once, under its own id, and the
// cabinet's ledger, the journal and the wallet agree.
#include "tests/app/LedgerHarness.h"

#include "presentation/GlassDisplays.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

constexpr int kCollect = 1;
constexpr int kStart = 7;

} // namespace

TEST(PlayLinkLostTest, WhileTheLinkIsDownNoPlayIsTakenAndTheGlassSaysSo)
{
    LedgerHarness h;
    h.drop();
    ASSERT_TRUE(h.waitForLink(false));
    h.run(0.5);
    EXPECT_STREQ(shownMessage(), "SHELL LINK DOWN");
    h.armReelWin(kRowRed7s);
    h.tap(kStart);
    h.run(2.0);
    EXPECT_EQ(h.state(), PlayState::Idle);
    EXPECT_FALSE(h.game().keeper().isPlayInProgress()) << "no stake went out";

    h.listen();
    h.run(0.5);
    EXPECT_STREQ(shownMessage(), "");
    ASSERT_TRUE(h.playToDecision(kRowBlue7s)) << "plays again once the shell is back";
    h.tap(kCollect);
    ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
    h.expectBooksBalance();
    EXPECT_EQ(h.plays(), 1);
}

// Lost as the reels spin to a win, or with the win waiting at the gamble decision: the play
// goes on on the glass (the player collects, or gambles), its end waits for the shell.
TEST(PlayLinkLostTest, APlayCutOffMidwayEndsOnceUnderItsOwnIdWhenTheShellIsBack)
{
    struct Moment {
        const char* name;
        bool atDecision;   // dropped at the decision; otherwise as the reels spin
    };
    for (const Moment moment : { Moment{ "spin", false }, Moment{ "decision", true } }) {
        SCOPED_TRACE(moment.name);
        LedgerHarness h;
        h.armReelWin(kRowBlue7s);
        h.tap(kStart);
        ASSERT_TRUE(h.runUntil([&] { return h.state() == PlayState::Spinning || atDecision(h); }, 5.0));
        if (moment.atDecision) {
            ASSERT_TRUE(h.runUntil([&] { return atDecision(h); }, 20.0));
        }
        const std::int32_t playId = h.shell().values().playId.load();
        h.drop();
        ASSERT_TRUE(h.waitForLink(false));
        ASSERT_TRUE(h.runUntil([&] { return atDecision(h); }, 20.0)) << playStateName(h.state());
        if (moment.atDecision) {
            h.tap(kStart);   // a gamble turn, played while the shell is away
            ASSERT_TRUE(h.runUntil([&] { return atDecision(h) || h.state() == PlayState::EndOfPlay; }, 20.0));
        }
        if (atDecision(h))
            h.tap(kCollect);
        ASSERT_TRUE(h.runUntilState(PlayState::EndOfPlay, 20.0)) << playStateName(h.state());
        h.run(2.0);
        EXPECT_EQ(h.state(), PlayState::EndOfPlay) << "the end waits for the shell";
        EXPECT_EQ(h.ledger().plays[playId].ends, 0);
        EXPECT_STREQ(shownMessage(), "SHELL LINK DOWN");

        h.listen();
        ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
        h.run(0.5);
        EXPECT_EQ(h.ledger().plays[playId].ends, 1);
        EXPECT_EQ(h.ledger().plays[playId].win, h.cashOut());
        EXPECT_STREQ(shownMessage(), "");
        h.expectBooksBalance();
        EXPECT_EQ(h.plays(), 1);
    }
}

// The stake went out and the connection went before its reply: the shell had taken it (the play
// is played and counted once) or had not (no play, nothing counted, nothing moved).
TEST(PlayLinkLostTest, AStakeWhoseReplyWasLostIsCountedOnceIfTheShellTookItAndNotAtAllOtherwise)
{
    struct Case {
        const char* drop;
        bool taken;
    };
    for (const Case c : { Case{ "after-stake", true }, Case{ "before-stake", false } }) {
        SCOPED_TRACE(c.drop);
        LedgerHarness h;
        ASSERT_TRUE(h.startPlayAsTheLinkDrops(c.drop));
        h.run(1.0);
        EXPECT_EQ(h.state(), PlayState::Starting) << "the reels wait for the stake's answer";
        EXPECT_EQ(h.plays(), 0);
        EXPECT_EQ(h.cashIn(), 0);

        h.listen();
        ASSERT_TRUE(h.runUntil([&] { return atDecision(h) || h.state() == PlayState::Idle; }, 20.0))
            << playStateName(h.state());
        EXPECT_EQ(atDecision(h), c.taken);
        if (atDecision(h))
            h.tap(kCollect);
        ASSERT_TRUE(h.runUntilState(PlayState::Idle, 10.0)) << playStateName(h.state());
        h.run(0.5);
        h.expectBooksBalance();
        EXPECT_EQ(h.plays(), c.taken ? 1 : 0);
        EXPECT_EQ(h.cashIn(), c.taken ? 50 : 0);
        EXPECT_EQ(h.cashOut() > 0, c.taken);
    }
}

// The end went out as the connection went, and the shell never read it: it still holds the play
// open when the game is back, so the end goes again, once.
TEST(PlayLinkLostTest, AnEndLostWithTheConnectionGoesAgainWhenTheShellIsBack)
{
    LedgerHarness h;
    ASSERT_TRUE(h.playToDecision(kRowBlue7s));
    const std::int32_t playId = h.shell().values().playId.load();
    h.drop("before-end");
    h.tap(kCollect);
    ASSERT_TRUE(h.runUntil([&] { return h.state() == PlayState::Idle && !h.shell().isLinkUp(); }, 10.0))
        << playStateName(h.state());
    EXPECT_EQ(h.ledger().plays[playId].ends, 0);

    h.listen();
    h.run(0.5);
    EXPECT_EQ(h.ledger().plays[playId].ends, 1);
    h.expectBooksBalance();
    EXPECT_GT(h.cashOut(), 0);
}
