// Attract against the cabinet simulator over 127.0.0.1: coins short of a play hold the chases,
// and the coin that makes a play ends attract within a frame.
#include "AttractTestSupport.h"

#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

using namespace attracttest;

namespace {

// Runs attract against a cabinet process over a socket link that the test builds itself, in place
// of the scripted shell. Coins reach the cabinet outside the link, so after each one the test
// waits for the link to show the new figure before stepping frames; that is what pins the ending
// to a single frame.
class AttractCabinetTest : public AttractFixture {};

} // namespace

TEST_F(AttractCabinetTest, CoinThatMakesAPlayEndsAttractWithinAFrame)
{
    cabinettest::CabinetProcess cabinet({ "--mode", "live" });
    auto shell = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_EQ(shell->getTransportState(), ShellLink::kSocketTransport);
    ASSERT_TRUE(shell->initialise({ "ver=1.2" }));
    m_game = std::make_unique<GameContext>(std::move(shell), ReelThread::None);
    m_half = std::make_unique<AttractHalf>(*m_game);
    ASSERT_TRUE(m_half->begin());
    for (int f = 0; f < 20; ++f)
        ASSERT_TRUE(frame());

    ASSERT_EQ(cabinet.ask("coin 20"), "{\"ok\": true}");
    ASSERT_TRUE(linkShows([&] { return link().values().credit.load() == 20; }));
    // Taken before any frame has run with the credit, so a change in the very first one would
    // show.
    const std::string held = allLamps();
    for (int f = 0; f < 50; ++f)
        ASSERT_TRUE(frame()) << "20p is short of a play";
    EXPECT_EQ(allLamps(), held) << "no chase moves while there is credit";

    ASSERT_EQ(cabinet.ask("coin 30"), "{\"ok\": true}");
    ASSERT_TRUE(linkShows([&] { return link().values().spendable.load() == 50; }));
    // 20p and 30p make 50 spendable, so this one frame must end attract.
    EXPECT_FALSE(frame());
    EXPECT_FALSE(CEngine::get().isQuitting());
    m_half->end();
    std::string lamps;
    // The cabinet is asked repeatedly, as the lamp requests may still be on their way.
    EXPECT_TRUE(linkShows([&] {
        lamps = cabinet.ask("lamps");
        return lamps.rfind("{\"lamps\": [3, 0, 0, 0, 0, 0, 0, 0,", 0) == 0;
    })) << lamps << ": Exit stays lit, the rest are off";
}
