// The reels on the built package's scene, driven frame by frame from a reel set ticked by hand:
// the build, badged faces, spins with holds, the trail count, nudges, drop-ins, faces, lighting,
// pulses and star bursts.
#include "EngineProbe.h"
#include "PresentationScene.h"
#include "tests/support/AllocationCounter.h"

#include "audio/CAudio.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CVideoDevice.h"
#include "graphics/GraphicsHooks.h"
#include "engine/CClock.h"
#include "media/PackageSettings.h"
#include "presentation/ReelEngine.h"
#include "presentation/ReelPresentation.h"
#include "presentation/TransientObjects.h"
#include "rules/GameReels.h"
#include "rules/TrailRules.h"
#include "settings/CSavedVariables.h"

#include <array>
#include <cmath>

using namespace presentationtest;

namespace {

// Index of the model slot that takes the snap request: restAll sets it to 1 on the three reel
// models, and the next frame puts them at the positions of the reel set.
constexpr int kSlotSnap = 2;
// A full turn of 360 degrees shared by sixteen stops.
constexpr float kStopDegrees = 22.5f;

// Rotation about x, in degrees, that brings a position to the win line. Stop 0 lies at -6, stop 3
// at -6 + 67.5 = 61.5 and stop 4 at 84, so a falling stop number means a falling angle.
float lineAngleOf(float position) { return -6.0f + position * kStopDegrees; }

// Two ways to place the reels: spinTo starts a timed spin that the test must then step with
// frames, while restAll jumps to a stop and draws one frame. Both work on the reel set of the
// game, and the models follow it only when a frame runs.
class ReelPresentationTest : public PresentationScene {
protected:
    ReelSet& reels() { return game().reels(); }
    ScreenFlags& flags() { return game().flags(); }

    /// The reels sent as the outcome logic sends them: spin delays, a start window, forty
    /// revolutions a minute to the targets.
    void spinTo(std::array<int, 3> targets)
    {
        // A held reel gets no delay and does not push back the reels after it. With no reel held
        // the delays are 1.25, 1.65 and 2.05 s; with the middle one held they are 1.25, 0 and 1.65
        // s. Holds must therefore be set before this is called.
        float delay = 1.25f;
        for (int r = 0; r < 3; ++r) {
            const bool held = reels().isHeld(r);
            reels().setSpinDelay(held ? 0.0f : delay, r);
            delay += held ? 0.0f : 0.4f;
        }
        reels().setStartWindow(0.25f, -1);
        // Clears the marks of the previous spin. A reel still marked as counted would add no trail
        // number when it stops, and a second spin in the same test would leave the trail where it
        // was.
        record().trail.counted = {};
        flags().spinKick = true;
        flags().spinSounds = true;
        // A failed assertion here returns from this helper only; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(reels().spinTo(1, targets.data(), 1, -40.0f));
    }
    void restAll(int stop)
    {
        // The reel set moves first and the snap is requested second, so that the frame below reads
        // the new stops when it places the models.
        const int stops[3] = {stop, stop, stop};
        reels().setPositions(stops);
        for (int r = 0; r < 3; ++r)
            reelModel(r)->SetSlot(kSlotSnap, 1);
        frame();
    }
};

} // namespace

TEST_F(ReelPresentationTest, BuildRestsTheReelsOnTheSavedStops)
{
    game().cycles().restingStops() = {3, 17, 9};   // 17 is no stop: reel 2 rests on 0
    buildReels();
    frame();
    // Both sides are checked against these stops: the position in the reel set and the angle of
    // the model, which is 61.5, -6 and 196.5 degrees.
    const float expected[3] = {3, 0, 9};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FLOAT_EQ(reels().position(r), expected[r]);
        EXPECT_NEAR(reelModel(r)->GetRotation().x, lineAngleOf(expected[r]), 0.01f);
        EXPECT_TRUE(reelModel(r)->IsVisible());
        EXPECT_FALSE(blurredReelModel(r)->IsVisible());
        EXPECT_EQ(reelModel(r)->m_scaleX, 0.19f);
    }
}

// Compares the badged face pixel by pixel with the plain symbol and the badge picture, after
// checking that only the numbered stop has a texture of its own and that the material really uses
// it.
TEST_F(ReelPresentationTest, CherryWithTrailNumberTwoHasItsOwnBadgedTexture)
{
    // Reel 3: stop 13 is a Cherry with trail number 2, stops 5 and 9 plain Cherries.
    const ReelFace& badged = reelFace(2, 13);
    irr::video::ITexture* plain = engineTexture("cherries.tga");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(badged.texture, nullptr);
    EXPECT_NE(badged.texture, plain);
    EXPECT_EQ(reelFace(2, 5).texture, plain);
    EXPECT_EQ(reelFace(2, 9).texture, plain);
    EXPECT_EQ(materialTexture(*reelModel(2), badged.material), badged.texture);
    EXPECT_NE(reelFace(0, 4).texture, reelFace(0, 8).texture) << "every numbered stop has its own copy";

    int width = 0, height = 0, plainWidth = 0, plainHeight = 0;
    const std::vector<std::uint32_t> face = texturePixels(badged.texture, width, height);
    const std::vector<std::uint32_t> symbol = texturePixels(plain, plainWidth, plainHeight);
    ASSERT_EQ(width, 256);
    ASSERT_EQ(plainWidth, width);
    // The badge is read from its own picture, so the test needs no stored copy of the expected
    // face. Its pixels are valid only until Unlock, which is why the comparison runs in between.
    CNode2D badge("Texpack.tid>>Reel_Num2.tga");
    int pitch = 0;
    const std::uint32_t* badgePixels = badge.Lock(&pitch);
    ASSERT_NE(badgePixels, nullptr);
    const int badgeWidth = badge.m_pictureWidth, badgeHeight = badge.m_pictureHeight;
    int opaque = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = face[static_cast<std::size_t>(y) * width + x];
            const std::uint32_t under = symbol[static_cast<std::size_t>(y) * width + x];
            // The badge's top left corner sits at (164, 40) of the face: face pixel (170, 45) is
            // badge pixel (6, 5).
            const int bx = x - 164, by = y - 40;
            const bool onBadge = bx >= 0 && bx < badgeWidth && by >= 0 && by < badgeHeight;
            // The pitch is in bytes, hence the division by 4 for 32-bit pixels. Outside the badge
            // the value 0 counts as fully transparent, so the plain symbol is expected there.
            // Partly transparent badge pixels are blended and are not compared.
            const std::uint32_t over = onBadge ? badgePixels[by * (pitch / 4) + bx] : 0;
            if ((over >> 24) == 0xFF) {
                ++opaque;
                ASSERT_EQ(got, over) << x << "," << y;
            } else if ((over >> 24) == 0) {
                ASSERT_EQ(got, under) << x << "," << y;
            }
        }
    badge.Unlock();
    // Guards the loop above against passing on a badge that is nearly all transparent: more than a
    // third of its area must have been compared as opaque.
    EXPECT_GT(opaque, badgeWidth * badgeHeight / 3);
}

TEST_F(ReelPresentationTest, HeldReelNeverWhirlsNorSoundsItsStop)
{
    // The probes have to be in place before the spin starts, since wasPlayed is asked only after
    // the reels have stopped.
    for (int r = 0; r < 3; ++r)
        probe("Sound#ReelStop", r);
    CAudio* spinning = keepPlaying("Sound#ReelSpinning");
    // Held before spinTo, which reads the hold to work out the delays.
    reels().setHeld(1, true);
    frame();   // the build's snap
    const float startAngle = reelModel(0)->GetRotation().x;
    spinTo({4, 0, 8});
    frame();
    EXPECT_NEAR(reelModel(0)->GetRotation().x, startAngle + 0.2f, 0.001f) << "the kick creeps back in the start window";

    // Latches: the blurred model shows only during part of the spin, so one sighting in any frame
    // is kept until the end.
    std::array<bool, 3> whirled{};
    bool spinningEndedBeforeTheLast = false;
    // The condition is evaluated after each frame, so the checks inside it cover the whole spin
    // and not just its end. The held reel must keep its sharp model in view throughout.
    framesUntil([&] {
        EXPECT_FALSE(blurredReelModel(1)->IsVisible());
        EXPECT_TRUE(reelModel(1)->IsVisible());
        for (int r = 0; r < 3; ++r)
            whirled[r] = whirled[r] || blurredReelModel(r)->IsVisible();
        // The last reel still moving while the sound is silent shows that the sound did not wait
        // for it.
        if (!spinning->isPlaying() && reels().isMoving(2))
            spinningEndedBeforeTheLast = true;
        return !reels().isMoving();
    }, 200);
    // Lets the presentation react to the final stop, with its sound and resting angle, before the
    // checks.
    frames(2);
    EXPECT_TRUE(whirled[0]);
    EXPECT_TRUE(whirled[2]);
    EXPECT_FALSE(flags().spinKick);
    EXPECT_TRUE(wasPlayed("Sound#ReelStop", 0));
    EXPECT_FALSE(wasPlayed("Sound#ReelStop", 1));
    EXPECT_TRUE(wasPlayed("Sound#ReelStop", 2));
    EXPECT_TRUE(spinningEndedBeforeTheLast) << "the first unheld reel to stop ends the spinning sound";
    for (int r : {0, 2})
        EXPECT_NEAR(reelModel(r)->GetRotation().x, lineAngleOf(static_cast<float>(r == 0 ? 4 : 8)), 0.01f);
}

// A reel's number may be added only once, though two places try: the reel's own stop and the later
// sweep. The first spin adds 2 + 1 + 3 = 6, the second 3 + 2 + 2 = 7, which makes 13.
TEST_F(ReelPresentationTest, TrailNumberIsCountedOncePerSpin)
{
    // Reel 1 stop 4 is 5+2, reel 2 stop 3 is 1+1, reel 3 stop 8 is 6+3.
    spinTo({4, 3, 8});
    bool firstAlone = false;
    framesUntil([&] {
        // Looks for a moment when the first reel has stopped and the last has not. The trail at 2
        // then proves that its number did not wait for the others.
        if (!reels().isMoving(0) && reels().isMoving(2) && record().trail.counted[0])
            firstAlone = firstAlone || record().trail.position == 2;
        return !reels().isMoving();
    }, 200);
    frames(3);
    EXPECT_TRUE(firstAlone) << "each reel adds its number as it comes to rest";
    EXPECT_EQ(record().trail.position, 6);
    // The reels are already marked as counted, so this second attempt must change nothing.
    for (int r = 0; r < 3; ++r)
        countReelStop(record(), r, reels().codeAt(r, -1));   // the play flow's sweep after the stop
    EXPECT_EQ(record().trail.position, 6);

    spinTo({10, 11, 13});   // 3+3, 4+2, 1+2
    framesUntil([&] { return !reels().isMoving(); }, 200);
    frames(2);
    EXPECT_EQ(record().trail.position, 13);
}

TEST_F(ReelPresentationTest, NudgeTurnsOneStopAndSoundsTheNudgeReel)
{
    probe("Sound#NudgeReel", 1);
    probe("Sound#ReelStop", 1);
    restAll(4);
    record().spin.nudgePhase = true;
    flags().spinSounds = true;
    prepareNudge(record(), 1);
    // With the outer reels marked as counted, only the nudged reel can add its number, and the
    // trail must end at exactly 1.
    record().trail.counted[0] = record().trail.counted[2] = true;
    ASSERT_TRUE(nudgeGameReel(reels(), 1));
    // One angle per frame, from 84 degrees at stop 4 down to 61.5 at stop 3. A model that jumped
    // would leave no value between 62.5 and 83, the range tested below.
    std::vector<float> angles;
    framesUntil([&] {
        angles.push_back(reelModel(1)->GetRotation().x);
        return !reels().isMoving();
    }, 50);
    frame();
    angles.push_back(reelModel(1)->GetRotation().x);
    EXPECT_NEAR(angles.back(), lineAngleOf(3), 0.01f);
    bool between = false;
    for (float angle : angles)
        between = between || (angle < lineAngleOf(4) - 1.0f && angle > lineAngleOf(3) + 1.0f);
    EXPECT_TRUE(between) << "the model turns through the angles between the two stops";
    EXPECT_FALSE(blurredReelModel(1)->IsVisible());
    EXPECT_TRUE(wasPlayed("Sound#NudgeReel", 1));
    EXPECT_FALSE(wasPlayed("Sound#ReelStop", 1));
    EXPECT_EQ(record().trail.position, 1) << "reel 2's stop 3 carries a 1";
}

// The drop goes from stop 5 to stop 4, and the shake moves the model sideways only, so the x
// position and the rotation are checked separately.
TEST_F(ReelPresentationTest, DropInShakesAfterItsSoundAndTheReelReturnsToItsPlace)
{
    probe("Sound#ReelDrop");
    restAll(5);
    record().offers.reelWinDropIn.set = true;
    flags().spinKick = false;
    reels().setStartWindow(4.5f, 0);
    ASSERT_TRUE(reels().addMotion(0, -1, -1.0f));
    // Taken before the shake begins, as the place the shifts are measured from and the reel must
    // return to.
    const float home = reelModel(0)->GetPosition().x;
    frames(15);
    EXPECT_FALSE(wasPlayed("Sound#ReelDrop"));
    EXPECT_FLOAT_EQ(reelModel(0)->GetPosition().x, home);
    std::vector<float> shifts;
    // Frames 16 to 19, that is 0.64 to 0.76 s after the start. The shift repeats every three
    // frames: right, left, centre, then right again.
    for (int i = 0; i < 4; ++i) {
        frame();
        shifts.push_back(reelModel(0)->GetPosition().x - home);
    }
    EXPECT_TRUE(wasPlayed("Sound#ReelDrop")) << "at the 16th frame";
    EXPECT_NEAR(shifts[0], 0.015f, 1e-5f);
    EXPECT_NEAR(shifts[1], -0.015f, 1e-5f);
    EXPECT_NEAR(shifts[2], 0.0f, 1e-5f);
    EXPECT_NEAR(shifts[3], 0.015f, 1e-5f);
    EXPECT_LT(reelModel(0)->GetRotation().x, lineAngleOf(5)) << "the model follows the drop as it falls";
    framesUntil([&] { return !reels().isMoving(0); }, 200);
    frame();
    EXPECT_NEAR(reelModel(0)->GetRotation().x, lineAngleOf(4), 0.01f) << "it rests showing the stop it dropped to";
    EXPECT_FLOAT_EQ(reelModel(0)->GetPosition().x, home) << "and back in its place";
}

// After restAll(5) the faces at stop 5 are on the win line and the one at stop 7 is not. Hiding a
// face takes the texture off its material; only the faces on the line get it back.
TEST_F(ReelPresentationTest, LineFacesComeBackAndOthersStayBlank)
{
    restAll(5);
    hideFace(0, 5);
    hideFace(0, 7);
    hideFace(2, 5);
    EXPECT_EQ(materialTexture(*reelModel(0), reelFace(0, 5).material), nullptr);
    showLineFaces();
    EXPECT_EQ(materialTexture(*reelModel(0), reelFace(0, 5).material), reelFace(0, 5).texture);
    EXPECT_EQ(materialTexture(*reelModel(2), reelFace(2, 5).material), reelFace(2, 5).texture);
    EXPECT_EQ(materialTexture(*reelModel(0), reelFace(0, 7).material), nullptr);
}

TEST_F(ReelPresentationTest, LightingAlternatesEveryTenSecondsAndHoldsPulse)
{
    // Leaves the reels unlit and starts the ten seconds: 9.9 s later the state still stands, and
    // at 10.1 s it changes.
    alternateLit(false);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(noMaterialLit(*reelModel(r)));
        EXPECT_TRUE(noMaterialLit(*blurredReelModel(r)));
    }
    CClock::advanceMs(9900);
    alternateLit(true);
    EXPECT_TRUE(noMaterialLit(*reelModel(0)));
    CClock::advanceMs(200);
    alternateLit(true);
    EXPECT_TRUE(allMaterialsLit(*reelModel(0))) << "dimmed: the scene's lights shade the reels";
    EXPECT_TRUE(allMaterialsLit(*blurredReelModel(2)));

    pulseHeldReel(1);
    pulseHeldReel(3);   // no such reel: nothing
    // Two frames are 0.08 s, in the middle of the pulse. Eight more make 0.4 s, past its end, when
    // the scale must be back and the animation gone.
    frames(2);
    EXPECT_GT(reelModel(1)->m_scaleX, 0.19f);
    frames(8);
    EXPECT_FLOAT_EQ(reelModel(1)->m_scaleX, 0.19f) << "out and back in 0.25 s";
    EXPECT_TRUE(reelModel(1)->animations().empty());
    pulseHeldReel(2);
    frames(2);
    // Called in mid-pulse, so the scale must be restored at once and the animation dropped instead
    // of running out.
    resetHeldReels();
    EXPECT_FLOAT_EQ(reelModel(2)->m_scaleX, 0.19f);
    EXPECT_TRUE(reelModel(2)->animations().empty());
}

TEST_F(ReelPresentationTest, StarBurstFliesToTheFartherEdgeAtItsSpeed)
{
    struct Case {
        int y;
        int distance;
        float seconds;
    };
    // The screen is 1536 high. From 300 the bottom is 1536 - 300 = 1236 away; the speed is 800 a
    // second, so 1236 / 800 = 1.545 s.
    const Case cases[] = {
        {1300, 1300, 1.625f},   // below the middle: to the top edge
        { 300, 1236, 1.545f},   // above it: to the bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // The stars of the first case are still listed when the second begins, so the new ones are
        // found from this index on.
        const std::size_t before = transientImageNodes().size();
        EXPECT_FLOAT_EQ(starBurst("Texpack.tid>>star_yellow copy.tga", 12, 512, c.y, 32.0f, true, 1.0f), c.seconds);
        ASSERT_EQ(transientImageNodes().size(), before + 12);
        // The last point of the star's path. Twelve stars stand 30 degrees apart, so index 3 is at
        // 90 degrees, which is down because y grows downwards.
        const auto endOfFlight = [&](int star) { return transientImageNodes()[before + star]->animations().front()->path().back(); };
        EXPECT_NEAR(endOfFlight(0).x, 512.0f + c.distance, 0.01f) << "the first flies straight right";
        EXPECT_NEAR(endOfFlight(0).y, static_cast<float>(c.y), 0.01f);
        EXPECT_NEAR(endOfFlight(3).x, 512.0f, 0.01f) << "the fourth straight down";
        EXPECT_NEAR(endOfFlight(3).y, static_cast<float>(c.y + c.distance), 0.01f);
        EXPECT_TRUE(CVideoDevice::get().layer(30).contains(transientImageNodes()[before]));
    }
    destroyTransients();
    EXPECT_TRUE(transientImageNodes().empty());
}

TEST_F(ReelPresentationTest, RestingReelFramesAllocateNothing)
{
    restAll(7);
    // Work done only in the first frames after the snap is kept out of the count.
    frames(3);
    alloctest::AllocationCount count;
    // Advances the clock and calls the reels' frame function directly, so that allocations made by
    // drawing do not enter the count.
    for (int i = 0; i < 25; ++i) {
        CClock::advanceMs(kFrameMs);
        for (int r = 0; r < 3; ++r)
            reelFrame(reelModel(r), 0);
    }
    EXPECT_EQ(count.count(), 0);
}
