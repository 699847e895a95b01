// Frames drawn only where they changed against the same frames drawn whole: on the cabinet's
// own window, through attract, a spin, a win with a gamble and each feature, every frame's two
// pictures must be the same to the byte.
#include "app/play/PlayMachine.h"
#include "graphics/CVideoDevice.h"
#include "rules/PlayRecord.h"
#include "rules/features/FeatureTables.h"
#include "tests/app/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gametest::GameHarness;

constexpr int kCollect = 1;
constexpr int kStart = 7;   // Start, and Gamble in a win's decision
constexpr int kFeaturePrize = 2000;
constexpr float kFeatureSeconds = 20.0f;   // game time from Start

GameHarness& h() { return GameHarness::instance(); }
PlayMachine& machine() { return h().cycle().inCredit().machine(); }
bool inState(PlayState state)
{
    return h().cycle().half() == MainCycle::Half::InCredit && h().cycle().isHalfRunning() && machine().state() == state;
}

/// The coming play gets what arm() sets on its offers, and nothing else.
void armPlay(const std::function<void(OfferRecords&)>& arm)
{
    PlayRecord& record = h().game().record();
    record.offers = OfferRecords{};
    record.spin.holdsEnabled = false;
    record.spin.held = {};
    arm(record.offers);
}

void toIdleWithCredit()
{
    h().insertCoin(2000);
    ASSERT_TRUE(h().runUntil([] { return inState(PlayState::Idle); }, 3.0f));
}

/// Frames compared in the stretch, with the ones that differed.
struct Compared {
    int frames = 0;
    int mismatched = 0;
};

Compared runCompared(const std::function<bool()>& done, float gameSeconds)
{
    CVideoDevice& device = CVideoDevice::get();
    const int checked = device.getCheckedFrames(), mismatched = device.getMismatchedFrames();
    h().runUntil(done, gameSeconds);
    return {device.getCheckedFrames() - checked, device.getMismatchedFrames() - mismatched};
}

void expectSame(const Compared& compared, const char* stretch)
{
    SCOPED_TRACE(stretch);
    EXPECT_GT(compared.frames, 0);
    EXPECT_EQ(compared.mismatched, 0) << "of " << compared.frames << " frames";
}

class FrameRedrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameHarness::useCabinetWindow();
        if (!h().isReady())
            GTEST_SKIP() << h().failure();
        h().restartCycle();
        if (!CVideoDevice::get().setRedrawCheck(true))
            GTEST_SKIP() << "this display draws every frame whole";
    }
    void TearDown() override
    {
        if (h().isReady())
            CVideoDevice::get().setRedrawCheck(false);
    }
};

} // namespace

// Each case is a program of its own under CTest, so the cases run side by side.
TEST_F(FrameRedrawTest, AttractAndALosingSpin)
{
    expectSame(runCompared([] { return false; }, 4.0f), "attract");
    toIdleWithCredit();
    expectSame(runCompared([] { return false; }, 1.0f), "waiting in Idle");
    armPlay([](OfferRecords&) {});
    h().tap(kStart);
    expectSame(runCompared([] { return inState(PlayState::Idle); }, 15.0f), "a losing spin");
}

TEST_F(FrameRedrawTest, AWinWithAGamble)
{
    toIdleWithCredit();
    armPlay([](OfferRecords& offers) { offers.reelWinStraight = RowOffer{true, kRowTrebleBars, 0}; });
    h().tap(kStart);
    expectSame(runCompared([] { return inState(PlayState::Win) && machine().win().winStep() == WinState::Step::Decision; }, 20.0f),
               "the win presented");
    h().tap(kStart);
    expectSame(runCompared([] { return false; }, 2.0f), "a gamble");
    h().tap(kCollect);
    expectSame(runCompared([] { return inState(PlayState::Idle); }, 15.0f), "the win collected");
}

class FeatureRedrawTest : public FrameRedrawTest, public ::testing::WithParamInterface<FeatureKind> {};

// The feature's award, its introduction and its first stretch of play, left to its own timers.
TEST_P(FeatureRedrawTest, AFeature)
{
    toIdleWithCredit();
    armPlay([](OfferRecords& offers) { offers.trailWinDropIn = TrailOffer{true, static_cast<int>(GetParam()), kFeaturePrize}; });
    h().tap(kStart);
    expectSame(runCompared([] { return false; }, kFeatureSeconds), "the feature");
}

INSTANTIATE_TEST_SUITE_P(EachFeature, FeatureRedrawTest,
                         ::testing::Values(FeatureKind::DodeVudu, FeatureKind::RoviDiraz, FeatureKind::TorbelleBonus));
