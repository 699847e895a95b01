// The attract half through its frame step on the manual clock, headless over the lamp pictures:
// the hand-over rule, the chases in live mode, the held chases while there is credit or outside
// live mode, free play, Exit, the inactivity guard and the tidy-up before a play.
#include "AttractTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include "app/attract/AttractChasers.h"

#include <gtest/gtest.h>

using namespace attracttest;

namespace {

constexpr unsigned kStartPressed = 1u << 7;

class AttractHalfTest : public AttractFixture {};

} // namespace

// With money to play (or to take away), attract gives way at once and touches nothing.
TEST_F(AttractHalfTest, ReturnsAtOnceWithMoneyToPlay)
{
    struct Case { const char* what; Figures figures; };
    const Case cases[] = {
        { "collectable",  { .collectable = 20 } },
        { "transferable", { .bank = 30, .transferable = 30 } },
        { "spendable 50", { .spendable = 50, .credit = 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGame("live", c.figures);
        findImage("Trail#Numbers", 2)->m_visible = true;
        findImage("Trail#Numbers", 2)->m_blinkPeriod = 0.25f;
        const std::string before = allLamps();

        EXPECT_FALSE(m_half->begin());
        EXPECT_FALSE(frame());
        m_half->end();
        EXPECT_EQ(allLamps(), before);
        EXPECT_EQ(findImage("Trail#Numbers", 2)->m_blinkPeriod, 0.25f);
        EXPECT_FALSE(findImage("ExitButton")->m_visible);
        for (int line = 0; line <= 7; ++line)
            EXPECT_EQ(link().lampState(line), 0) << "lamp line " << line;
        EXPECT_FALSE(m_game->record().trail.displayFlag);
    }
}

// A figure below zero is no money: attract runs, as the in-credit half would not take it either
// (the two would otherwise hand over to each other every frame).
TEST_F(AttractHalfTest, FiguresBelowZeroAreNoMoneyToPlay)
{
    startGame("live", { .collectable = -20, .transferable = -30 });
    ASSERT_EQ(link().values().collectable.load(), -20);
    EXPECT_TRUE(m_half->begin());
    EXPECT_TRUE(frame());
    m_half->end();
    InCreditHalf inCredit(*m_game);
    EXPECT_FALSE(inCredit.begin());
    inCredit.end();
}

// Live mode without money: the three groups chase from the first frame. The trail darkens
// "Trail#Numbers" 0 first, the nudge ladder its top number, the win plan (of the selected stake)
// flashes; the other stakes' lamps stay as they were.
TEST_F(AttractHalfTest, LiveModeRunsTheThreeGroups)
{
    struct Case { int stake; const char* panel; const char* others[2]; };
    const Case cases[] = {
        {  50, "Winplan#Symbols",    { "Winplan100#Symbols", "Winplan200#Symbols" } },
        { 200, "Winplan200#Symbols", { "Winplan#Symbols",    "Winplan100#Symbols" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stake);
        startGame("live");
        m_game->record().selectedStake = c.stake;
        ASSERT_TRUE(m_half->begin());
        EXPECT_EQ(link().lampState(0), 3) << "the Exit lamp";
        EXPECT_TRUE(findImage("ExitButton")->m_visible);

        ASSERT_TRUE(frame());
        EXPECT_EQ(lampPattern("Trail#Numbers", 8), "01111111");
        EXPECT_EQ(lampPattern("Nudges#Numbers", 4) + lampPattern("Nudges#Nudges", 1), "11101");
        EXPECT_EQ(lampPattern(c.panel, 8), "11111111");
        for (const char* other : c.others)
            EXPECT_EQ(lampPattern(other, 8), "00000000") << other;

        ASSERT_TRUE(frame());
        EXPECT_EQ(lampPattern("Trail#Numbers", 8), "01111111") << "0.0625 s is seen at the second frame";
        ASSERT_TRUE(frame());
        EXPECT_EQ(lampPattern("Trail#Numbers", 8), "10111111");
        EXPECT_EQ(lampPattern("Nudges#Numbers", 4) + lampPattern("Nudges#Nudges", 1), "11011");
        m_half->end();
    }
}

// The trail's first chase takes 56 steps (3.5 s, at 40 ms frames every second frame) before the
// group hands on to its second, which lights "Trail#Numbers" 0 alone at the very next frame.
TEST_F(AttractHalfTest, TrailChaseRunsSevenPassesThenHandsOn)
{
    startGame("live");
    ASSERT_TRUE(m_half->begin());
    std::vector<std::string> patterns;
    for (int f = 0; f < 111; ++f) {
        ASSERT_TRUE(frame());
        const std::string now = lampPattern("Trail#Numbers", 8);
        if (patterns.empty() || patterns.back() != now)
            patterns.push_back(now);
    }
    ASSERT_EQ(patterns.size(), 56u);
    for (std::size_t step = 0; step < patterns.size(); ++step) {
        std::string expected(8, '1');
        expected[step % 8] = '0';
        EXPECT_EQ(patterns[step], expected) << "step " << step;
    }
    ASSERT_TRUE(frame());
    EXPECT_EQ(lampPattern("Trail#Numbers", 8), "10000000");
}

// Credit short of a play: the glass asks for the rest and no chase moves; once the credit is
// gone the chases start.
TEST_F(AttractHalfTest, CreditShortOfAPlayHoldsTheChases)
{
    ScriptedShell& shell = startGame("live", { .spendable = 20, .credit = 20 });
    ASSERT_EQ(link().values().credit.load(), 20);
    ASSERT_EQ(m_game->rules().settings().price(0), 50);
    ASSERT_TRUE(m_half->begin());
    const std::string before = allLamps();
    for (int f = 0; f < 100; ++f)
        ASSERT_TRUE(frame());
    EXPECT_EQ(allLamps(), before);

    shell.report({});
    ASSERT_TRUE(linkShows([&] { return link().values().credit.load() == 0; }));
    ASSERT_TRUE(frame());
    EXPECT_EQ(lampPattern("Trail#Numbers", 8), "01111111");
}

// Outside live mode the mode text stands for the whole stay: no chase moves, attract goes on.
TEST_F(AttractHalfTest, OtherModesHoldTheChases)
{
    startGame("demo");
    ASSERT_TRUE(m_half->begin());
    const std::string before = allLamps();
    for (int f = 0; f < 200; ++f)
        ASSERT_TRUE(frame());
    EXPECT_EQ(allLamps(), before);
}

// Holding Start sends one free-play request; the frames then stand still until Start is let go,
// at most 2 s, before the granted credit ends attract.
TEST_F(AttractHalfTest, FreePlayWaitsForStartToBeLetGo)
{
    struct Case { const char* what; int releaseAfterFrames; int framesToEnd; };
    const Case cases[] = {
        { "let go after 10 frames", 10, 11 },
        { "held on",               -1, 51 },   // the 2 s wait is seen at the 51st frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedShell& shell = startGame("demo");
        shell.grantOnFreePlay(3000);
        ASSERT_TRUE(m_half->begin());
        ASSERT_TRUE(frame());
        shell.holdLines(kStartPressed);
        ASSERT_TRUE(linkShows([&] { return link().inputLine(7); }));

        ASSERT_TRUE(frame()) << "the request goes out and the wait begins";
        ASSERT_TRUE(linkShows([&] { return shell.countRequests("/freep") == 1; }));
        ASSERT_TRUE(linkShows([&] { return link().values().spendable.load() == 3000; }));
        const std::string held = allLamps();
        int frames = 0;
        bool more = true;
        while (more && frames < 200) {
            if (frames == c.releaseAfterFrames) {
                shell.holdLines(0);
                ASSERT_TRUE(linkShows([&] { return !link().inputLine(7); }));
            }
            more = frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd);
        EXPECT_EQ(shell.countRequests("/freep"), 1);
        EXPECT_EQ(allLamps(), held) << "nothing moves while waiting";
        EXPECT_FALSE(CEngine::get().isQuitting()) << "money to play, not Exit";
        m_half->end();
    }
}

TEST_F(AttractHalfTest, ExitLineAndQuitFlagEndAttract)
{
    startGame("live");
    ASSERT_TRUE(m_half->begin());
    ASSERT_TRUE(frame());
    link().inputLine(0, 1);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(CEngine::get().isQuitting());

    CEngine::get().setQuit(false);
    ASSERT_TRUE(m_half->begin());
    ASSERT_TRUE(frame());
    CEngine::get().setQuit();   // the shell's "term"
    CClock::advanceMs(1000);     // every chase is due
    const std::string before = allLamps();
    EXPECT_FALSE(frame());
    EXPECT_EQ(allLamps(), before) << "no work in the frame after the flag";
}

TEST_F(AttractHalfTest, FiveMinutesInAttractEndTheGame)
{
    startGame("live");
    ASSERT_TRUE(m_half->begin());
    CClock::advanceMs(300000 - 2 * kFrameMs);
    EXPECT_TRUE(frame());
    EXPECT_FALSE(CEngine::get().isQuitting());
    CClock::advanceMs(kFrameMs);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(CEngine::get().isQuitting());
}

// On the way out the lamps are left as the play expects them: the win plan lit, the trail and the
// nudge ladder dark and steady, the trail redrawn, no reel held, lamps 1 to 7 off and Exit on.
TEST_F(AttractHalfTest, TidiesUpForThePlay)
{
    ScriptedShell& shell = startGame("live");
    link().setLamps(1, { 1, 2, 3, 4, 5, 6, 7 });
    m_game->reels().setHeld(1, true);
    m_game->record().trail.heldCount = 3;
    ASSERT_TRUE(m_half->begin());
    for (int f = 0; f < 30; ++f)
        ASSERT_TRUE(frame());
    findImage("Winplan100#Symbols", 4)->m_blinkPeriod = 0.5f;
    findImage("Trail#Numbers", 4)->m_blinkPeriod = 0.5f;

    shell.report({ .spendable = 100, .credit = 100 });
    ASSERT_TRUE(linkShows([&] { return link().values().spendable.load() == 100; }));
    EXPECT_FALSE(frame()) << "money to play ends attract within a frame";
    EXPECT_FALSE(CEngine::get().isQuitting());
    m_half->end();

    ASSERT_EQ(m_game->record().selectedStake, 100);
    EXPECT_EQ(lampPattern("Winplan100#Symbols", 8), "11111111");
    EXPECT_EQ(lampPattern("Trail#Numbers", 8), "00000000");
    EXPECT_EQ(lampPattern("Nudges#Nudges", 1) + lampPattern("Nudges#Numbers", 4), "00000");
    EXPECT_EQ(findImage("Winplan100#Symbols", 4)->m_blinkPeriod, 0.0f);
    EXPECT_EQ(findImage("Trail#Numbers", 4)->m_blinkPeriod, 0.0f);
    EXPECT_TRUE(m_game->record().trail.displayFlag);
    EXPECT_EQ(m_game->record().trail.heldCount, 0);
    EXPECT_FALSE(m_game->reels().isHeld(1));
    for (int line = 1; line <= 7; ++line)
        EXPECT_EQ(link().lampState(line), 0) << line;
    EXPECT_EQ(link().lampState(0), 3) << "Exit stays lit";
    EXPECT_TRUE(linkShows([&] { return shell.countRequests("sops?ops=254&state=0") == 1; }))
        << "one request for lamps 1 to 7";
}

// Once attract runs, a frame allocates nothing: with chases and messages, with credit, and in a
// mode other than live.
TEST_F(AttractHalfTest, FramesDoNotAllocate)
{
    struct Case { const char* mode; Figures figures; };
    const Case cases[] = {
        { "live", {} },
        { "live", { .spendable = 20, .credit = 20 } },
        { "demo", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " credit " + std::to_string(c.figures.credit));
        startGame(c.mode, c.figures);
        ASSERT_TRUE(m_half->begin());
        for (int f = 0; f < 5; ++f)
            ASSERT_TRUE(frame());
        alloctest::AllocationCount allocations;
        for (int f = 0; f < 25 * 20; ++f)
            ASSERT_TRUE(frame());
        EXPECT_EQ(allocations.count(), 0);
        m_half->end();
    }
}
