// Lamp chases on the manual clock: their patterns over the reversed lamp sequence, the steps a
// run takes, the phase kept across runs, and a group handing on to its next chase.
#include "app/attract/AttractChasers.h"
#include "app/attract/LampChaser.h"
#include "engine/CClock.h"
#include "graphics/CNode2D.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kFrameMs = 40;

class LampChaserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClock::setManual(true);
        for (CNode2D& node : m_nodes)
            m_pointers.push_back(&node);
    }
    void TearDown() override { CClock::setManual(false); }

    /// The visible flags of the first n nodes, in the order they were given.
    std::string shown(int n) const
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += m_nodes[static_cast<std::size_t>(i)].m_visible ? '1' : '0';
        return s;
    }
    std::span<CNode2D* const> nodes(int n) const { return {m_pointers.data(), static_cast<std::size_t>(n)}; }

    std::array<CNode2D, 8> m_nodes;
    std::vector<CNode2D*> m_pointers;
};

} // namespace

// The first chase of the trail: each of "Trail#Numbers" 0 to 7 dark in turn, the rest lit, seven
// passes, one step every 0.0625 s (every second 40 ms frame).
TEST_F(LampChaserTest, TrailChaseDarkensEachNumberInTurnForSevenPasses)
{
    for (CNode2D& node : m_nodes)
        node.m_visible = false;
    LampChaser chaser(kTrailChasers[0], nodes(8));
    std::vector<std::string> patterns;
    int frames = 0;
    for (bool goesOn = true; goesOn && frames < 1000; CClock::advanceMs(kFrameMs)) {
        const std::string before = shown(8);
        goesOn = chaser.step();
        ++frames;
        if (shown(8) != before)
            patterns.push_back(shown(8));
    }
    ASSERT_EQ(patterns.size(), 56u);
    for (std::size_t step = 0; step < patterns.size(); ++step) {
        SCOPED_TRACE(step);
        std::string expected(8, '1');
        expected[step % 8] = '0';
        EXPECT_EQ(patterns[step], expected);
    }
    EXPECT_EQ(frames, 1 + 55 * 2) << "steps 0.0625 s apart land on every second frame";
}

TEST_F(LampChaserTest, EveryModeOverTheReversedSequence)
{
    struct Case {
        ChaserPattern pattern;
        int lamps;
        std::vector<std::string> firstSteps;   // node order, first node first
    };
    const Case cases[] = {
        { { ChaserMode::AllButOne, 5, +1, 0.0625f }, 5, { "11110", "11101", "11011", "10111", "01111", "11110" } },
        { { ChaserMode::OneLit,    5, +1, 0.0625f }, 5, { "00001", "00010", "00100", "01000", "10000", "00001" } },
        { { ChaserMode::OneLit,    3, -1, 0.0625f }, 4, { "1000", "0100", "0010", "0001", "1000" } },
        { { ChaserMode::Flashing,  5,  0, 0.125f },  3, { "111", "000", "111", "000" } },
        { { ChaserMode::AllLit,    1,  0, 2.0f },    3, { "111", "111" } },
        { { ChaserMode::AllDark,   1,  0, 2.0f },    3, { "000", "000" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern.mode));
        for (CNode2D& node : m_nodes)   // start the steady modes from the other state
            node.m_visible = static_cast<int>(c.pattern.mode) % 2 == 0;
        LampChaser chaser(c.pattern, nodes(c.lamps));
        for (const std::string& expected : c.firstSteps) {
            chaser.step();
            EXPECT_EQ(shown(c.lamps), expected);
            CClock::advanceMs(static_cast<int>(c.pattern.periodSeconds * 1000) + 1);
        }
    }
}

// A moving chase of count c over n lamps runs c x n steps; one in place runs c + 1. A run that
// ends leaves the chase ready to run the same way again.
TEST_F(LampChaserTest, StepsPerRunForEveryTableChase)
{
    struct Row { const char* group; std::span<const ChaserPattern> patterns; int lamps; };
    const Row rows[] = {
        { "nudge",    kNudgeChasers,   static_cast<int>(kNudgeLamps.size()) },
        { "trail",    kTrailChasers,   kTrailLampCount },
        { "win plan", kWinPlanChasers, kWinPlanLampCount },
    };
    for (const Row& row : rows) {
        for (const ChaserPattern& pattern : row.patterns) {
            SCOPED_TRACE(std::string(row.group) + " mode " + std::to_string(static_cast<int>(pattern.mode)));
            const int expected = pattern.direction == 0 ? pattern.count + 1 : pattern.count * row.lamps;
            LampChaser chaser(pattern, nodes(row.lamps));
            for (int run = 0; run < 2; ++run) {
                int steps = 0;
                for (; steps < 1000; CClock::advanceMs(static_cast<int>(pattern.periodSeconds * 1e6) / 1000 + 1)) {
                    const bool goesOn = chaser.step();
                    ++steps;
                    if (!goesOn)
                        break;
                }
                EXPECT_EQ(steps, expected) << "run " << run;
            }
        }
    }
}

// The flashing phase flips at every step and is not reset when a run ends: a run of nine steps
// leaves it the other way round for the next.
TEST_F(LampChaserTest, FlashingPhaseCarriesIntoTheNextRun)
{
    LampChaser chaser(kNudgeChasers[2], nodes(5));
    ASSERT_EQ(kNudgeChasers[2].count, 8);
    chaser.step();
    EXPECT_EQ(shown(5), "11111");
    for (bool goesOn = true; goesOn;) {
        CClock::advanceMs(63);
        goesOn = chaser.step();
    }
    EXPECT_EQ(shown(5), "11111") << "the ninth step";
    chaser.step();   // due at once
    EXPECT_EQ(shown(5), "00000");
}

TEST_F(LampChaserTest, MissingLampsAreSkippedButCounted)
{
    std::array<CNode2D*, 8> lamps{};
    lamps[3] = &m_nodes[0];
    LampChaser chaser(kTrailChasers[0], lamps);
    std::string darkAt;
    for (int step = 0; step < 8; ++step) {
        chaser.step();
        darkAt += m_nodes[0].m_visible ? '1' : '0';
        CClock::advanceMs(63);
    }
    EXPECT_EQ(darkAt, "11101111") << "the fourth node of eight is the fourth dark";
}

// The group plays its chases in order; the next one's first step comes at the frame after the
// step that ended a run, and after the last comes the first again.
TEST_F(LampChaserTest, GroupHandsOnAtTheFrameAfterARunEnds)
{
    struct Handover { int frames; const char* lastOfRun; const char* firstOfNext; };
    const Handover expected[] = {
        { 111, "11111110", "10000000" },   // 56 steps 0.0625 s apart, then one lit, down
        {  47, "00000001", "11111111" },   // 24 steps, then flashing 0.125 s
        {  21, "00000000", "11111111" },   // 6 steps, then flashing 0.0625 s
        {  11, "00000000", "11111111" },   // then flashing 0.03125 s
        {   6, "00000000", "11111111" },   // then all lit, two steps 2 s apart
        {  52, "11111111", "01111111" },   // and the first chase again
    };
    ChaserGroup group(kTrailChasers, nodes(8));
    ASSERT_EQ(group.size(), 6);
    int frame = 0;
    int runStart = 0;
    for (std::size_t run = 0; run < std::size(expected); ++run) {
        SCOPED_TRACE(run);
        const int playing = group.current();
        while (group.current() == playing && frame < 5000) {
            group.step();
            ++frame;
            CClock::advanceMs(kFrameMs);
        }
        EXPECT_EQ(frame - runStart, expected[run].frames);
        EXPECT_EQ(shown(8), expected[run].lastOfRun);
        EXPECT_EQ(group.current(), static_cast<int>((run + 1) % 6));
        group.step();
        ++frame;
        CClock::advanceMs(kFrameMs);
        EXPECT_EQ(shown(8), expected[run].firstOfNext);
        runStart = frame - 1;
    }
}
