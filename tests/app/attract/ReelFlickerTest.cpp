// The reel flicker on the manual clock at 40 ms frames: the toggles of each flicker, 0.5 s apart,
// the dimming after the last, and the random pause before the next.
#include "app/attract/ReelFlicker.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr int kFrameMs = 40;

struct LitCall {
    std::int64_t atMs;
    bool lit;
};
std::vector<LitCall> g_calls;
std::int64_t g_nowMs = 0;

void recordLit(bool lit)
{
    g_calls.push_back({ g_nowMs, lit });
}

/// One flicker: the times of its toggles and the phase each gave.
struct Flicker {
    std::vector<std::int64_t> toggleMs;
    std::vector<bool> phases;
    std::int64_t dimmedMs = 0;
};

/// Splits the calls after the first (the dimming at start) into flickers; a flicker ends where a
/// toggle is followed by a dimming in the same frame.
std::vector<Flicker> flickersOf(const std::vector<LitCall>& calls)
{
    std::vector<Flicker> flickers(1);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        Flicker& current = flickers.back();
        if (i + 1 < calls.size() && calls[i + 1].atMs == calls[i].atMs) {
            current.toggleMs.push_back(calls[i].atMs);
            current.phases.push_back(calls[i].lit);
            current.dimmedMs = calls[i].atMs;
            EXPECT_FALSE(calls[i + 1].lit) << "the last toggle is dimmed at once";
            ++i;
            flickers.emplace_back();
            continue;
        }
        current.toggleMs.push_back(calls[i].atMs);
        current.phases.push_back(calls[i].lit);
    }
    flickers.pop_back();   // the one under way when the run stopped
    return flickers;
}

class ReelFlickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClock::setManual(true);
        CEngine::get().getRandom().setSeed(12345);
        g_calls.clear();
        g_nowMs = 0;
    }
    void TearDown() override { CClock::setManual(false); }
};

} // namespace

TEST_F(ReelFlickerTest, FlickersOfFiveToEightTogglesTwoToFourSecondsApart)
{
    ReelFlicker flicker(recordLit);
    flicker.start();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_FALSE(g_calls[0].lit) << "the reels start dimmed";
    for (int frame = 0; frame < 25 * 300; ++frame) {
        CClock::advanceMs(kFrameMs);
        g_nowMs += kFrameMs;
        flicker.step();
    }
    const std::vector<Flicker> flickers = flickersOf(g_calls);
    ASSERT_GE(flickers.size(), 40u);

    // The first flicker starts once 2 s have passed; its first toggle comes a frame later.
    EXPECT_GT(flickers[0].toggleMs[0], 2000 + kFrameMs - 1);
    EXPECT_LE(flickers[0].toggleMs[0], 2000 + 2 * kFrameMs);

    std::set<std::size_t> toggleCounts;
    std::int64_t shortestPause = 1 << 30, longestPause = 0;
    bool phase = false;
    for (std::size_t f = 0; f < flickers.size(); ++f) {
        SCOPED_TRACE(f);
        const Flicker& flicker = flickers[f];
        toggleCounts.insert(flicker.toggleMs.size());
        EXPECT_GE(flicker.toggleMs.size(), 5u);
        EXPECT_LE(flicker.toggleMs.size(), 8u);
        for (std::size_t t = 0; t < flicker.toggleMs.size(); ++t) {
            phase = !phase;
            EXPECT_EQ(flicker.phases[t], phase) << "the phase carries on from flicker to flicker";
            if (t > 0) {
                EXPECT_GE(flicker.toggleMs[t] - flicker.toggleMs[t - 1], 500);
                EXPECT_LE(flicker.toggleMs[t] - flicker.toggleMs[t - 1], 500 + kFrameMs);
            }
        }
        if (f > 0) {
            // A pause of 2.000 to 3.999 s, then a frame to start the flicker and one to toggle.
            const std::int64_t pause = flicker.toggleMs[0] - flickers[f - 1].dimmedMs;
            shortestPause = std::min(shortestPause, pause);
            longestPause = std::max(longestPause, pause);
            EXPECT_GT(pause, 2000 + kFrameMs - 1);
            EXPECT_LE(pause, 3999 + 2 * kFrameMs);
        }
    }
    EXPECT_EQ(toggleCounts, (std::set<std::size_t>{ 5, 6, 7, 8 })) << "every count of 4 to 7 is drawn";
    EXPECT_LT(shortestPause, 2600);
    EXPECT_GT(longestPause, 3400);
}
