// The trail display on the built package's scene, frame by frame on the manual clock: counting
// up and down, the overspill and the blasts, the held lamp's blink, the nudge counter, the fuse's
// volume, the refresh, and no allocation at rest. Timings allow the one-frame granularity of a
// 40 ms frame.
#include "PresentationScene.h"
#include "tests/support/AllocationCounter.h"

#include "audio/AudioVolume.h"
#include "audio/CAudio.h"
#include "engine/CClock.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/GraphicsHooks.h"
#include "presentation/GroupAction.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneLookup.h"
#include "presentation/TrailDisplay.h"

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace presentationtest;

namespace {

// One frame in seconds, 0.04. It also serves as the tolerance of the timing checks, since a change
// can be seen only at a frame.
constexpr float kFrameSeconds = kFrameMs / 1000.0f;

CNode2D* lamp(int i) { return findImage("Trail#Numbers", i); }
CNode2D* spark(int i) { return findImage("Trail#Fuses", i); }

// Counts what is visible at this moment, so a lamp in the dark half of a blink counts as unlit.
int litLamps()
{
    int lit = 0;
    for (int i = 0; i < 8; ++i)
        lit += lamp(i)->m_visible ? 1 : 0;
    return lit;
}

/// The frames (counted from 1) at which the number of lit lamps changed, until it reaches want.
std::vector<int> changesUntil(const std::function<void()>& frame, int want, int limit)
{
    // Empty when the wanted number is already lit, and cut short when the limit is reached first.
    // Several lamps changing in one frame give a single entry, so the size of the list also shows
    // whether they changed one at a time.
    std::vector<int> changes;
    int lit = litLamps();
    for (int f = 1; f <= limit && lit != want; ++f) {
        frame();
        if (litLamps() != lit) {
            lit = litLamps();
            changes.push_back(f);
        }
    }
    return changes;
}

// The tests write the trail position and let frames run. How the lamps get there depends on the
// display flag: set, they take the position at once; clear, they count towards it.
class TrailDisplayTest : public PresentationScene {
protected:
    TrailState& trail() { return record().trail; }
    std::vector<int> litFrames(int want, int limit) { return changesUntil([this] { frame(); }, want, limit); }
    /// The trail shown as it is at once.
    void showTrailAt(int position)
    {
        // Setting the flag skips the counting, so one frame is enough. A position of 5 lights five
        // lamps, and 9 lights all eight.
        trail().position = position;
        trail().displayFlag = true;
        frame();
    }
};

} // namespace

TEST_F(TrailDisplayTest, CountsUpOneLampEveryTwentiethOfASecond)
{
    for (int i = 0; i < 8; ++i)
        probe("Sound#TrailIncrement", i);
    trail().position = 3;
    const std::vector<int> changes = litFrames(3, 20);
    ASSERT_EQ(changes.size(), 3u);
    // Only the gaps between lamps are timed, not the wait before the first. A gap of one or two
    // frames (0.04 or 0.08 s) passes, three (0.12 s) does not.
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR((changes[i] - changes[i - 1]) * kFrameSeconds, 0.05f, kFrameSeconds);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lamp(i)->m_visible);
        EXPECT_TRUE(wasPlayed("Sound#TrailIncrement", i)) << "the variant of the lamp being lit";
    }
    EXPECT_FALSE(wasPlayed("Sound#TrailIncrement", 3));
    frames(3);
    int width = 0, height = 0;
    capture(width, height);
    screenshot("trail-three-lit");
    EXPECT_EQ(litLamps(), 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(spark(i)->m_visible, i < 3) << i;
    EXPECT_TRUE(findSound("Sound#BombFuse")->isPlaying());
}

TEST_F(TrailDisplayTest, OverspillThenEightBlastsEmptyTheTrail)
{
    probe("Sound#TrailOverspillIncrement");
    for (int i = 0; i < 8; ++i)
        probe("Sound#BombExplode", i);
    // Seven is the highest position that sets off no blasts, which is checked before going on.
    trail().position = 7;
    litFrames(7, 40);
    ASSERT_EQ(litLamps(), 7);
    EXPECT_TRUE(transientImageNodes().empty());
    // Nudges are given here so that the end of the test can show the blasts taking them away.
    record().spin.nudgePhase = true;
    record().spin.nudgeCount = 2;

    trail().position = 10;   // 7 and 3 more: the eighth lamp, then two overspill steps
    litFrames(8, 10);
    ASSERT_EQ(litLamps(), 8);
    ASSERT_EQ(transientImageNodes().size(), 8u) << "the blasts start as the eighth lamp lights";
    frames(2);
    EXPECT_TRUE(wasPlayed("Sound#TrailOverspillIncrement")) << "its one instance";

    std::array<bool, 8> nearItsLamp{};
    int width = 0, height = 0;
    frames(12);
    capture(width, height);
    screenshot("trail-blasts");
    // A blast keeps the index of its lamp in slot 1. It counts as near when it is visible within
    // 48 pixels of that lamp on both axes, in at least one frame. The list size is read again in
    // each pass because the blasts may be removed while the loop runs.
    framesUntil([&] {
        for (std::size_t i = 0; i < 8 && i < transientImageNodes().size(); ++i) {
            const CNode2D* blast = transientImageNodes()[i];
            const int position = static_cast<int>(blast->GetSlot(1));
            if (blast->m_visible && std::fabs(blast->m_x - lamp(position)->m_x) <= 48 && std::fabs(blast->m_y - lamp(position)->m_y) <= 48)
                nearItsLamp[static_cast<std::size_t>(position)] = true;
        }
        return trail().position == 0;
    }, 150);
    // The display needs one more frame to follow the trail to 0.
    frame();
    EXPECT_EQ(trail().position, 0) << "the last blast empties the trail";
    EXPECT_FALSE(trail().displayFlag);
    EXPECT_EQ(litLamps(), 0);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(wasPlayed("Sound#BombExplode", i));
        EXPECT_TRUE(nearItsLamp[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(spark(i)->m_visible);
    }
    EXPECT_FALSE(record().spin.nudgePhase) << "a blast cancels the nudges";
    EXPECT_EQ(record().spin.nudgeCount, 0);
    EXPECT_FALSE(findSound("Sound#BombFuse")->isPlaying());
}

TEST_F(TrailDisplayTest, CountsDownFromTheTopFasterAsFewerStayLit)
{
    showTrailAt(5);
    ASSERT_EQ(litLamps(), 5);
    trail().position = 0;
    // The leading 0 stands for the start of the count, so five steps down give six entries and a
    // missing or doubled step fails the size check.
    std::vector<int> changes{0};
    const std::vector<int> rest = litFrames(0, 30);
    changes.insert(changes.end(), rest.begin(), rest.end());
    ASSERT_EQ(changes.size(), 6u);
    // Each step waits 0.025 s for every lamp still lit after it.
    const float waits[4] = {0.1f, 0.075f, 0.05f, 0.025f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((changes[i + 2] - changes[i + 1]) * kFrameSeconds, waits[i], kFrameSeconds) << i;
    EXPECT_FALSE(findSound("Sound#BombFuse")->isPlaying());
    trail().position = 2;
    litFrames(2, 10);
    EXPECT_EQ(litLamps(), 2) << "the count-down ended: counting up starts again";
}

TEST_F(TrailDisplayTest, CountingDownNeverLeavesAHigherLampLit)
{
    showTrailAt(9);   // overspill: all eight lit
    ASSERT_EQ(litLamps(), 8);
    trail().position = 3;
    // The waits from eight lamps down add up to 28 x 0.025 = 0.7 s, about 18 frames, so 60 leave
    // ample room.
    for (int f = 0; f < 60 && litLamps() > 0; ++f) {
        frame();
        // The lit lamps must form an unbroken run from the first: a lit lamp above a dark one
        // fails at the frame where it appears.
        for (int i = 1; i < 8; ++i)
            ASSERT_FALSE(lamp(i)->m_visible && !lamp(i - 1)->m_visible) << "lamp " << i << " frame " << f;
    }
    EXPECT_EQ(litLamps(), 0) << "the count-down always runs to 0";
    litFrames(3, 10);
    EXPECT_EQ(litLamps(), 3) << "then counts up to the trail";
}

TEST_F(TrailDisplayTest, HeldLampBlinksAndTheLitLampsWithIt)
{
    probe("Sound#TrailHeld");
    CNode2D* held = findImage("Trail#Held");
    showTrailAt(3);
    // The same held count is tried with too little money and then with enough, so the money alone
    // makes the difference.
    shellValues().spendable = 20;   // below a stake: the lamp is left as it is
    trail().heldCount = 1;
    frame();
    EXPECT_FALSE(wasPlayed("Sound#TrailHeld"));
    EXPECT_EQ(held->m_blinkPeriod, 0.0f);

    shellValues().spendable = 100;
    frame();
    EXPECT_TRUE(wasPlayed("Sound#TrailHeld"));
    EXPECT_FLOAT_EQ(held->m_blinkPeriod, 0.2f);
    EXPECT_EQ(held->m_frameFunction, &playAnimationsFrame);
    ASSERT_EQ(held->animations().size(), 1u);
    EXPECT_EQ(held->animations().front()->m_kind, kAnimShow);
    // The fourth lamp is not lit at a trail of 3, so it gets no blink callback.
    EXPECT_EQ(lamp(3)->m_frameFunction, nullptr);
    // Fifteen frames are 0.6 s, three times the blink period of 0.2 s. The lit lamps must match
    // the held lamp in each frame, and at least two flips prove that the match was not between
    // lamps standing still.
    int flips = 0;
    bool heldWasVisible = held->m_visible;
    for (int f = 0; f < 15; ++f) {
        frame();
        flips += held->m_visible != heldWasVisible ? 1 : 0;
        heldWasVisible = held->m_visible;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(lamp(i)->m_visible, held->m_visible) << "lamp " << i << " frame " << f;
    }
    EXPECT_GE(flips, 2);

    held->m_blinkPeriod = 0.0f;   // what its show animation does when it fires
    held->m_visible = true;
    frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lamp(i)->m_visible);
        EXPECT_EQ(lamp(i)->m_frameFunction, nullptr) << "the blink callback removes itself";
    }

    // Letting go does not hide the lamp at once: two animations are queued, and the order of the
    // list matters.
    trail().heldCount = 0;
    frame();
    ASSERT_EQ(held->animations().size(), 2u) << "a fade, then hidden";
    EXPECT_EQ(held->animations()[0]->m_kind, kAnimOpacity);
    EXPECT_EQ(held->animations()[1]->m_kind, kAnimHide);
}

// With three nudges the numbers at index 0 to 2 are shown and index 2 blinks. At zero the numbers
// vanish in the same frame, while the label stops blinking and fades.
TEST_F(TrailDisplayTest, NudgeCounterShowsTheNudgesLeft)
{
    record().spin.nudgePhase = true;
    record().spin.nudgeCount = 3;
    frame();
    CNode2D* nudges = findImage("Nudges#Nudges");
    EXPECT_FLOAT_EQ(nudges->m_blinkPeriod, 0.5f);
    const float blinks[4] = {0.0f, 0.0f, 0.125f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CNode2D* number = findImage("Nudges#Numbers", i);
        if (i != 2) {   // the blinking one is either, as the frame's blink left it
            EXPECT_EQ(number->m_visible, i < 3);
        }
        EXPECT_FLOAT_EQ(number->m_blinkPeriod, blinks[i]) << "the highest shown blinks";
    }
    record().spin.nudgeCount = 0;
    frame();
    EXPECT_EQ(nudges->m_blinkPeriod, 0.0f);
    ASSERT_EQ(nudges->animations().size(), 2u) << "the label fades out";
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(findImage("Nudges#Numbers", i)->m_visible);
}

TEST_F(TrailDisplayTest, FuseVolumeKeepsTheShellsVolumeInRange)
{
    struct Case {
        int shellVolume;
        int lit;
        int volume;   // (25 + 9 x the highest lit) / (101 - the volume kept to 0..100)
    };
    // The highest lit is an index from 0 and the division drops the remainder. Three lamps at
    // volume 100 give (25 + 9 x 2) / 1 = 43, and at 0 give 43 / 101 = 0. Eight lamps at 50 give 88
    // / 51 = 1.
    const Case cases[] = {
        {100, 3, 43},
        {250, 3, 43},   // above 100 the divisor would reach 0
        {-20, 3, 0},
        { 50, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shellVolume);
        // Set before showTrailAt, whose frame works out the fuse's volume.
        shellValues().gameVolume = c.shellVolume;
        showTrailAt(c.lit);
        EXPECT_FLOAT_EQ(findSound("Sound#BombFuse")->getAttenuation(), static_cast<float>(attenuationForVolume(c.volume)));
    }
}

// The refresh acts at once, so no frame is run before the checks. In the second half the trail is
// still 2 and held; only the selected stake differs, and that alone must clear the held lamp, the
// lamps and the sparks.
TEST_F(TrailDisplayTest, RefreshShowsTheTrailOnlyForThePlayedStake)
{
    trail().position = 2;
    trail().heldCount = 1;
    record().selectedStake = game().rules().playStake();
    refreshTrail();
    EXPECT_TRUE(findImage("Trail#Held")->m_visible);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lamp(i)->m_visible, i < 2) << i;
        EXPECT_EQ(spark(i)->m_frameFunction != nullptr, i < 2) << i;
    }
    record().selectedStake = game().rules().playStake() + 50;
    refreshTrail();
    EXPECT_FALSE(findImage("Trail#Held")->m_visible);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(lamp(i)->m_visible) << i;
        EXPECT_EQ(spark(i)->m_frameFunction, nullptr) << i;
        EXPECT_FALSE(spark(i)->m_visible) << i;
    }
}

TEST_F(TrailDisplayTest, HeldTrailAtRestAllocatesNothing)
{
    shellValues().spendable = 100;
    showTrailAt(3);
    trail().heldCount = 1;
    frames(30);   // every fuse picture shown once
    // Ends the blink as the show animation would, and the two frames after it let the lamps' blink
    // callbacks remove themselves before counting starts.
    findImage("Trail#Held")->m_blinkPeriod = 0.0f;
    frames(2);
    alloctest::AllocationCount count;
    // Calls the display and the spark callbacks directly, without drawing. Only the three lit
    // sparks are called, because an unlit one has no frame function.
    for (int f = 0; f < 25; ++f) {
        CClock::advanceMs(kFrameMs);
        updateTrailDisplay();
        for (int i = 0; i < 3; ++i)
            spark(i)->m_frameFunction(spark(i));
    }
    EXPECT_EQ(count.count(), 0);
}
