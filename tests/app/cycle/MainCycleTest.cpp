// The main cycle over the real scene and the cabinet: the hand-over between the halves, the
// duration meters and saves, the inactivity guard, and the clean-up at quit.
#include "app/cycle/InactivityGuard.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "journal/CJournal.h"
#include "tests/app/GameHarness.h"
#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

#include <cstdint>

using Half = MainCycle::Half;

namespace {

class MainCycleTest : public gametest::HarnessTest {
protected:
    static std::int32_t meter(const char* name) { return CJournal::get().value(name); }
    /// The meter as "Journal.dat" holds it now.
    static std::int32_t savedMeter(const char* name)
    {
        CJournal saved;
        saved.loadFromPath(h().variablesFolder() + "/Journal.dat");
        return saved.value(name);
    }
};

} // namespace

TEST_F(MainCycleTest, MoneyMovesTheGameBetweenTheHalvesAndEachHalfCountsItsSeconds)
{
    h().runFrames(2);
    ASSERT_EQ(h().cycle().half(), Half::Attract);
    EXPECT_TRUE(h().isVisible("GamePlayTitle"));
    const std::int32_t attract = meter("Attract Duration");
    const std::int32_t inCredit = meter("InCredit Duration");
    h().runFrames(25 * 7);   // seven seconds with no money

    h().insertCoin(200);
    ASSERT_TRUE(h().runUntil([] { return h().cycle().half() == Half::InCredit && h().cycle().isHalfRunning(); }, 1));
    EXPECT_EQ(meter("Attract Duration") - attract, 7);
    EXPECT_EQ(meter("InCredit Duration"), inCredit) << "not before the in-credit half ends";

    h().runFrames(25 * 3);
    h().refund();
    // With no money left the play waits two seconds for more before it leaves.
    ASSERT_TRUE(h().runUntil([] { return h().cycle().half() == Half::Attract && h().cycle().isHalfRunning(); }, 3));
    EXPECT_EQ(meter("InCredit Duration") - inCredit, 5);
    EXPECT_EQ(savedMeter("InCredit Duration"), meter("InCredit Duration")) << "saved after the in-credit half";
    EXPECT_TRUE(h().isVisible("GamePlayTitle"));
}

TEST_F(MainCycleTest, FiveQuietMinutesEndTheGame)
{
    h().runFrame();
    ASSERT_EQ(h().cycle().half(), Half::Attract);
    h().advanceClock(299.0f);
    h().runFrame();
    EXPECT_FALSE(CEngine::get().isQuitting());
    EXPECT_FALSE(h().game().inactivity().hasEndedRun());
    h().advanceClock(1.5f);
    h().runFrame();
    EXPECT_TRUE(CEngine::get().isQuitting());
    EXPECT_TRUE(h().runUntil([] { return h().cycle().isOver(); }, 1));
    EXPECT_TRUE(h().game().inactivity().hasEndedRun()) << "the run ends as one the shell starts again";
}

TEST_F(MainCycleTest, QuitInAttractCountsBothHalvesSavesOnceAndPutsTheLampsOut)
{
    h().runFrame();
    ASSERT_TRUE(h().shell().setLamps(1, {1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(cabinettest::eventually([] { return h().cabinetLamp(7) == 1; }));
    const std::int32_t inCredit = meter("InCredit Duration");
    const std::int32_t attract = meter("Attract Duration");
    h().runFrames(25 * 2);

    ASSERT_EQ(h().ask("term"), "{\"ok\": true}");
    ASSERT_TRUE(cabinettest::eventually([] { return CEngine::get().isQuitting(); }));
    ASSERT_TRUE(h().runUntil([] { return h().cycle().isOver(); }, 1));
    EXPECT_FALSE(h().cycle().runFrame());
    EXPECT_FALSE(h().game().inactivity().hasEndedRun()) << "the shell asked: not started again";
    EXPECT_EQ(meter("Attract Duration") - attract, 2);
    EXPECT_EQ(meter("InCredit Duration"), inCredit);
    EXPECT_EQ(savedMeter("Attract Duration"), meter("Attract Duration"));
    for (int lamp : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(lamp);
        EXPECT_EQ(h().shell().lampState(lamp), 0);
        EXPECT_TRUE(cabinettest::eventually([lamp] { return h().cabinetLamp(lamp) == 0; }));
    }
}

TEST(InactivityGuardTest, HoldsAcrossTheWrapOfTheTickCount)
{
    CClock::setManual(true);
    CEngine::get().setQuit(false);
    // Ten seconds before the 32-bit millisecond count wraps.
    const std::int64_t toWrapMs = static_cast<std::int64_t>(UINT32_MAX) - CClock::tickCountMs() - 10000;
    CClock::advanceMs(toWrapMs + (toWrapMs < 0 ? (std::int64_t{1} << 32) : 0));
    InactivityGuard guard;
    guard.renew();
    CClock::advanceMs(299000);
    EXPECT_FALSE(guard.check());
    EXPECT_FALSE(CEngine::get().isQuitting());
    CClock::advanceMs(1001);
    EXPECT_TRUE(guard.check());
    EXPECT_TRUE(CEngine::get().isQuitting());
    CEngine::get().setQuit(false);
    CClock::setManual(false);
}
