// The pound-sign shower: passes across the top screen, their sizes and durations by rung.
#include "PresentationTestSupport.h"

#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "presentation/PoundSigns.h"
#include "presentation/SceneLookup.h"

#include <cmath>
#include <vector>

namespace {

// Calls the frame function of all 64 signs by hand and inspects the animations that each new pass
// queues. A pass counts as started when a sign goes from hidden to shown within one call. Each
// test seeds the random generator and sets the rung before switching the shower on, because
// switching on already plays frames that use both.
class PoundSignsTest : public prestest::ContextTest {
protected:
    std::vector<CNode2D*> signs()
    {
        std::vector<CNode2D*> all;
        for (int i = 0; i < 64; ++i)
            all.push_back(findImage("PoundSignAnimation", i));
        return all;
    }
    /// Every sign's frame; the passes that start in it.
    std::vector<CNode2D*> frame()
    {
        std::vector<CNode2D*> started;
        for (CNode2D* sign : signs()) {
            const bool wasShown = sign->m_visible;
            // The function has to stay attached even while a sign is hidden or the shower is off,
            // since it is what starts the next pass. Its return value is ignored here.
            EXPECT_EQ(sign->m_frameFunction, poundSignFrame);
            sign->m_frameFunction(sign);
            if (!wasShown && sign->m_visible)
                started.push_back(sign);
        }
        return started;
    }
};

} // namespace

TEST_F(PoundSignsTest, PassesAtRungZeroLastTwoToTwentySeconds)
{
    CEngine::get().getRandom().setSeed(20240613);
    flags().gambleRung = 0;
    setPoundSigns(true);
    // The shortest time starts above the 20-second maximum, so the first pass replaces it.
    int passes = 0, longest = 0, shortest = 99;
    // Passes begun inside setPoundSigns are not counted, because frame() finds those signs already
    // shown.
    for (int f = 0; f < 2000; ++f) {
        for (CNode2D* sign : frame()) {
            ++passes;
            // A pass is a blocking move followed by a hide. The order matters: the sign may vanish
            // only after it has crossed the screen.
            ASSERT_EQ(sign->animations().size(), 2u);
            const CNodeAnimation& move = *sign->animations()[0];
            EXPECT_EQ(move.m_kind, kAnimMove);
            EXPECT_TRUE(move.m_blocking);
            EXPECT_EQ(sign->animations()[1]->m_kind, kAnimHide);
            const float seconds = move.m_seconds;
            EXPECT_EQ(seconds, std::floor(seconds));
            EXPECT_GE(seconds, 2.0f);
            EXPECT_LE(seconds, 20.0f);
            longest = std::max(longest, static_cast<int>(seconds));
            shortest = std::min(shortest, static_cast<int>(seconds));
            const Vec3 start = move.path().front(), end = move.path().back();
            EXPECT_EQ(start.x, 0.0f);
            EXPECT_EQ(end.x, 1024.0f);
            EXPECT_EQ(start.y, end.y);
            EXPECT_GE(start.y, 195.0f);
            EXPECT_LT(start.y, 525.0f);
            EXPECT_EQ(sign->m_tint, 0xFF008000u);
            // Larger signs are also less transparent: a scale of 0.2 gives an opacity of 0.35.
            EXPECT_FLOAT_EQ(sign->m_opacity, sign->m_scaleX * 1.75f);
        }
    }
    // More than 300 passes from 64 signs means over four each on average, so signs must be reused.
    EXPECT_GT(passes, 300) << "signs come back for further passes";
    EXPECT_LE(shortest, 3);
    EXPECT_GE(longest, 10);
}

TEST_F(PoundSignsTest, ShowerStartsSpreadAndHigherRungsMakeLargerSigns)
{
    CEngine::get().getRandom().setSeed(7);
    flags().gambleRung = 7;
    setPoundSigns(true);
    int shown = 0, underway = 0;
    // No frame is played by the test before this loop, so it sees what setPoundSigns itself left
    // behind.
    for (CNode2D* sign : signs()) {
        if (!sign->m_visible)
            continue;
        ++shown;
        underway += sign->m_x > 0.0f;
        // At rung 7 the factor is about 1.933, which puts the scales between about 0.097 and
        // 0.773.
        const float s = 7 / 7.5f + 1.0f;
        EXPECT_GE(sign->m_scaleX, s * 0.05f);
        EXPECT_LT(sign->m_scaleX, s * 0.05f + s * 0.35f);
        // Crossings at this rung take at most half the 20 seconds allowed at rung 0.
        EXPECT_LE(sign->animations()[0]->m_seconds, 10.0f);
    }
    EXPECT_GT(shown, 20) << "63 frames are played at once";
    EXPECT_GT(underway, 10);

    // Switching off hides the signs and empties their queues but keeps the frame function
    // attached, as frame() checks below.
    setPoundSigns(false);
    for (CNode2D* sign : signs()) {
        EXPECT_FALSE(sign->m_visible);
        EXPECT_EQ(sign->m_soundIndex, 0);
        EXPECT_TRUE(sign->animations().empty());
    }
    for (int f = 0; f < 100; ++f)
        EXPECT_TRUE(frame().empty()) << "switched off, no sign starts";
}
