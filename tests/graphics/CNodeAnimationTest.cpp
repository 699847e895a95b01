// Node animation paths and plays: the exact values of the linear, per-axis and timer paths.
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"

#include "engine/CClock.h"

#include <gtest/gtest.h>

namespace {

// Puts the clock under the test's control, so timers move only by advanceMs, and gives it back
// afterwards because other tests in the program measure real time.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { CClock::setManual(true); }
    void TearDown() override { CClock::setManual(false); }
};

std::vector<float> xs(const CNodeAnimation& a)
{
    std::vector<float> out;
    for (const Vec3& p : a.path())
        out.push_back(p.x);
    return out;
}

} // namespace

// The J in the cases fits 25 frames a second cut to a whole number: 0.5 s is 12.5 frames, so 12. A
// path has J - 1 points, rising by distance / J, except that the last is set to the target. For J
// = 5 the step is 20: 0, 20, 40, then 100 directly. For J = 2 just the target is left, and below
// that nothing.
TEST_F(AnimationTest, LinearPathPointsFollowWholeFrameCount)
{
    struct Case { float seconds; std::vector<float> points; };
    const Case cases[] = {
        {0.2f, {0, 20, 40, 100}},                                           // J = 5
        {0.5f, {0, 8.333333f, 16.666666f, 25, 33.333332f, 41.666664f, 50,   // J = 12, eleven points
                58.333332f, 66.666664f, 75, 100}},
        {0.08f, {}},                                                        // J = 1: no points
        {0.04f, {}},
        {0.1f, {100}},                                                      // J = 2: the single point T
        {0.12f, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Vec3 from{0, 0, 0}, to{100, 0, 0};
        CNodeAnimation a(kAnimMove, &from, &to, c.seconds, false, false, false, 1);
        const std::vector<float> got = xs(a);
        // Stops here on a wrong count, since the loop below indexes the expected points by the
        // path's size.
        ASSERT_EQ(got.size(), c.points.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.points[i], 1e-3f) << "point " << i;
    }
}

// Equal ends leave nothing to move. The animation ends without writing its point, so x stays 5 and
// does not become 7, and its blocking flag does not delay what follows it in the list.
TEST_F(AnimationTest, MoveWithoutDistanceEndsAtFirstPlayAndChangesNothing)
{
    CNode2D node;
    node.m_x = 5;
    const Vec3 p{7, 7, 0};
    node.AddAnimation(CreateAnimation(kAnimMove, &p, &p, 1.0f, true, false, false, 1));
    node.AddAnimation(CreateAnimation(kAnimScale, 1.0f, 2.0f, 0.2f, false, false, false));
    PlayAnimations(&node, -1, -1, 1);
    EXPECT_EQ(node.m_x, 5.0f);
    EXPECT_EQ(node.animations().size(), 1u);   // the empty move was removed
    EXPECT_EQ(node.m_scaleX, 1.0f);             // and did not hold up the scale
}

TEST_F(AnimationTest, PerAxisFadeStepsDownAndEndsOnTarget)
{
    const Vec3 from{1, 0, 0}, to{0.001f, 0, 0};
    CNodeAnimation a(kAnimOpacity, &from, &to, 1.25f, false, false, false, 1);
    const auto& path = a.path();
    // Both size checks are ASSERTs because path[1] and back() are read next.
    ASSERT_GE(path.size(), 30u);
    ASSERT_LE(path.size(), 33u);
    EXPECT_FLOAT_EQ(path.front().x, 1.0f);
    EXPECT_NEAR(path[0].x - path[1].x, 0.032226f, 1e-5f);
    EXPECT_FLOAT_EQ(path.back().x, 0.001f);
}

// The timer walks the values 0, 0, 1 and holds each 0 for its full seconds. With 2 s, the second 0
// comes at 2000 ms and the 1 at 4000 ms, so the whole takes twice the given time.
TEST_F(AnimationTest, TimerYieldsZeroZeroOneByTheClock)
{
    CNodeAnimation a(kAnimShow, nullptr, nullptr, 2.0f, false, false, false, 1);
    // Blocking although the constructor was given false: a timer of this kind makes what follows
    // wait.
    EXPECT_TRUE(a.m_blocking);
    struct Step { int advanceMs; float value; bool ended; };
    const Step steps[] = {
        {0, 0, false}, {1999, 0, false}, {1, 0, false}, {1999, 0, false}, {1, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advanceMs);
        // The clock moves before the step, so the first row starts the timer at 0 ms and the rows
        // after it add up to 1999, 2000, 3999 and 4000 ms.
        CClock::advanceMs(s.advanceMs);
        EXPECT_EQ(a.Step().x, s.value);
        EXPECT_EQ(a.hasEnded(), s.ended);
    }
}

// A blocking scale of 0.15 s, then a 0.125 s delay, then a move: with plays every 40 ms the delay
// starts at the play after the scale's last point, yields 1 at its 8th play after its first, and
// the move starts at the 9th.
TEST_F(AnimationTest, DelayChainWithPlaysEvery40Ms)
{
    CNode2D node;
    node.AddAnimation(CreateAnimation(kAnimScale, 1.0f, 0.5f, 0.15f, true, false, false));
    ASSERT_EQ(node.animations()[0]->path().size(), 2u);   // J = 3
    node.AddAnimation(CreateAnimation(kAnimDelay, 0.125f));
    const Vec3 from{10, 10, 0}, to{50, 10, 0};
    node.AddAnimation(CreateAnimation(kAnimMove, &from, &to, 0.2f, false, false, false, 1));
    // Zero marks "not moved yet": the move's first point has x = 10, so the loop below can tell
    // from x when it starts.
    node.m_x = 0;

    int play = 0;
    // Plays first and advances after, so the plays fall at 0, 40, 80 ms and so on. The delay
    // starts at 80 ms. Its first wait of 125 ms is over at the play 160 ms later, and the second
    // is counted from that play, not from 125 ms, so it is over another 160 ms later: 320 ms, or 8
    // plays.
    auto playOnce = [&] {
        PlayAnimations(&node, -1, -1, 1);
        CClock::advanceMs(40);
        ++play;
    };
    playOnce();   // scale point 1
    playOnce();   // scale point 2 (last)
    EXPECT_EQ(node.m_scaleX, 0.5f);
    // The plays made so far, which is also the zero-based number of the next play, the delay's
    // first.
    const int delayFirstPlay = play;
    playOnce();   // scale removed, delay's first step
    // The limit of 40 plays ends the loop if the move never starts, and the checks below then
    // fail.
    while (node.m_x == 0 && play < 40)
        playOnce();
    // The move first applied at the play after the one that yielded the delay's 1.
    EXPECT_EQ(play - 1 - delayFirstPlay, 9);
    EXPECT_EQ(node.m_x, 10.0f);
}

// 0.15 s gives two points, 1 and the target. Without blocking all three scales are applied at each
// play, in list order, so the third overwrites the others. With blocking the values run 1, 2, 1,
// 3, 1, 4: an ended scale is removed and the next one starts within the same play, leaving no idle
// play between.
TEST_F(AnimationTest, ScalesWithoutBlockingRunTogetherAndWithBlockingInTurn)
{
    for (bool blocking : {false, true}) {
        SCOPED_TRACE(blocking);
        CNode2D node;
        node.AddAnimation(CreateAnimation(kAnimScale, 1.0f, 2.0f, 0.15f, blocking, false, false));
        node.AddAnimation(CreateAnimation(kAnimScale, 1.0f, 3.0f, 0.15f, blocking, false, false));
        node.AddAnimation(CreateAnimation(kAnimScale, 1.0f, 4.0f, 0.15f, blocking, false, false));
        std::vector<float> seen;
        for (int i = 0; i < 10; ++i) {
            PlayAnimations(&node, -1, -1, 1);
            seen.push_back(node.m_scaleX);
        }
        if (!blocking) {
            EXPECT_EQ(seen[1], 4.0f);   // the last applied wins each frame
        } else {
            EXPECT_EQ(seen[1], 2.0f);
            EXPECT_EQ(seen[3], 3.0f);
            EXPECT_EQ(seen[5], 4.0f);
        }
    }
}

// Loop, return and repeats change how the path is walked, not the path itself, which has three
// points in each case. A repeat behaves like one round of a loop: the 100 of the first run gives
// way to the 0 of the second, and the final run reaches the target.
TEST_F(AnimationTest, LoopReturnAndRepeatsWalks)
{
    struct Case { bool loop, ret; int repeats; std::vector<float> values; };
    // 0 to 100 over 0.17 s: J = 4, path 0, 25, 100.
    const Case cases[] = {
        {false, false, 0, {0, 25, 100, 100, 100}},
        {true, false, 0, {0, 25, 0, 25, 0}},        // the last point is replaced by the next run's first
        {true, true, 0, {0, 25, 100, 25, 0, 25}},   // swings for ever, each turning point once
        {false, true, 0, {0, 25, 100, 25, 0, 0}},   // forward, back once, then ends
        {false, false, 1, {0, 25, 0, 25, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loop << c.ret << c.repeats);
        const Vec3 from{0, 0, 0}, to{100, 0, 0};
        CNodeAnimation a(kAnimMove, &from, &to, 0.17f, false, c.ret, c.loop, 1);
        a.m_repeats = c.repeats;
        ASSERT_EQ(a.path().size(), 3u);
        // An ended animation is not stepped again; its m_current must go on holding the last
        // value.
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(a.hasEnded() ? a.m_current.x : a.Step().x, c.values[i]) << "play " << i;
    }
}

// Hidden plays use up the points 0 and 20 without writing them to the node. The first visible play
// therefore applies 40, the third point, and does not start over at 0.
TEST_F(AnimationTest, HiddenNodeKeepsSteppingAndResumesFromPointReached)
{
    CNode2D node;
    node.m_visible = false;
    node.m_x = -1;
    const Vec3 from{0, 0, 0}, to{100, 0, 0};
    node.AddAnimation(CreateAnimation(kAnimMove, &from, &to, 0.2f, false, false, false, 1));
    PlayAnimations(&node, -1, -1, 1);
    PlayAnimations(&node, -1, -1, 1);
    EXPECT_EQ(node.m_x, -1.0f);
    node.m_visible = true;
    PlayAnimations(&node, -1, -1, 1);
    EXPECT_EQ(node.m_x, 40.0f);
}

TEST_F(AnimationTest, ShowClearsBlinkAboutTwiceItsSecondsAfterFirstPlay)
{
    CNode2D node;
    node.m_visible = false;
    node.m_blinkPeriod = 0.5f;
    node.AddAnimation(CreateAnimation(kAnimShow, 2.0f));
    int elapsedMs = 0;
    while (!node.m_visible && elapsedMs < 10000) {
        PlayAnimations(&node, -1, -1, 1);
        CClock::advanceMs(40);
        elapsedMs += 40;
    }
    // The first play starts the timer at 0 ms and two waits of 2 s end at 4000 ms. The loop adds
    // its 40 ms after that play, hence 4040.
    EXPECT_EQ(elapsedMs, 4040);   // shown by the play at 4.0 s
    EXPECT_EQ(node.m_blinkPeriod, 0.0f);
}

namespace {
int g_calls = 0;
// Adds its argument, so a total of 3 proves both that the argument arrived and that there was just
// one call.
void countCall(std::intptr_t argument) { g_calls += static_cast<int>(argument); }
bool isNodeFunction(CNode2D*) { return true; }
} // namespace

TEST_F(AnimationTest, AllEndedClearsFrameFunctionAndDestroyDestroysUnlessKept)
{
    g_calls = 0;
    CNode2D node;
    node.m_frameFunction = isNodeFunction;
    // For this kind the two pointer parameters carry the function and its argument, not the ends
    // of a path.
    node.AddAnimation(CreateAnimation(kAnimCall, reinterpret_cast<const void*>(&countCall),
                                      reinterpret_cast<const void*>(std::intptr_t{3}), 0.0f, false, false, false, 1));
    for (int i = 0; i < 4; ++i)
        PlayAnimations(&node, -1, -1, 0);
    EXPECT_EQ(g_calls, 3);
    EXPECT_TRUE(node.animations().empty());
    // Once the last animation has gone, the node's own frame function is cleared as well.
    EXPECT_EQ(node.m_frameFunction, nullptr);

    auto* kept = new CNode2D;
    kept->AddAnimation(CreateAnimation(kAnimDestroy));
    // The last argument of 1 keeps the node alive through the destroy animation; with 0, as in the
    // model node test, it is deleted. That is why the test can read the node here and must delete
    // it itself.
    for (int i = 0; i < 3; ++i)
        PlayAnimations(kept, -1, -1, 1);
    EXPECT_TRUE(kept->m_visible);   // still a live node
    delete kept;
}

// The move loops and would never end by itself, so an empty list shows that the second animation
// took out index 0, passed in its pointer parameter, and then left the list too.
TEST_F(AnimationTest, RemoveAnimationKindTakesTheIndexedOneWithIt)
{
    CNode2D node;
    node.AddAnimation(CreateAnimation(kAnimMove, 0.0f, 100.0f, 1.0f, false, false, true));   // loops
    node.AddAnimation(CreateAnimation(kAnimRemoveAnimation, reinterpret_cast<const void*>(std::intptr_t{0}), nullptr,
                                      0.0f, false, false, false, 1));
    for (int i = 0; i < 3; ++i)
        PlayAnimations(&node, -1, -1, 1);
    EXPECT_TRUE(node.animations().empty());
}

// All the empty moves end in the same play and must leave in that play, without one being skipped
// as the list shrinks. The counts lie at and around 16 and well above it, and the running scale
// behind them must survive.
TEST_F(AnimationTest, AnimationsEndingTogetherAreAllRemovedHoweverMany)
{
    for (int count : {1, 16, 17, 40}) {
        SCOPED_TRACE(count);
        CNode2D node;
        const Vec3 p{7, 7, 0};
        for (int i = 0; i < count; ++i)
            node.AddAnimation(CreateAnimation(kAnimMove, &p, &p, 1.0f, false, false, false, 1));   // end at once
        node.AddAnimation(CreateAnimation(kAnimScale, 1.0f, 2.0f, 1.0f, false, false, false));
        PlayAnimations(&node, -1, -1, 1);
        EXPECT_EQ(node.animations().size(), 1u);
    }
}
