// The win's exchange texts on screen, from the built package: a whole play against the cabinet
// with the two texts placed as the scene set-up places them, drawn every frame.
#include "tests/app/PlayHarness.h"

#include "graphics/CNode2D.h"
#include "graphics/CX11Window.h"
#include "presentation/SceneLookup.h"
#include "tests/app/HarnessScene.h"
#include "tests/support/GameMediaRows.h"
#include "tests/support/NodePlace.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

bool overlap(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class WinSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CX11Window::isDisplayAvailable())
            GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
        ASSERT_TRUE(m_scene.open()) << m_scene.failure();
        for (int i = 0; i < 2; ++i)
            scenetest::place("ExchangeText", i, 512, 1348, kAnchorCentre, kAnchorCentre, false, 30);
        m_harness = std::make_unique<IdleHarness>();
    }
    void TearDown() override { m_harness.reset(); }

    void frame() { ASSERT_TRUE(HarnessScene::frame(*m_harness)); }
    PlayHarness& harness() { return *m_harness; }

private:
    HarnessScene m_scene{ scenetest::gameMediaRows({ "ExchangeText" }) };
    std::unique_ptr<PlayHarness> m_harness;
};

} // namespace

// The two texts land from three times their size onto their places beside each other: at no
// frame does one cover the other.
TEST_F(WinSceneTest, TheExchangeTextsLandWithoutCoveringEachOther)
{
    const CNode2D* first = findImage("ExchangeText", 0);
    const CNode2D* second = findImage("ExchangeText", 1);
    ASSERT_TRUE(first && second);
    harness().armReelWin(3);
    harness().tap(7);
    ASSERT_TRUE(harness().runUntilWinStep(WinState::Step::Presented, 10.0));
    int bothShown = 0;
    for (int f = 0; f < 50 && harness().machine().win().winStep() != WinState::Step::Decision; ++f) {
        frame();
        if (!first->m_visible || !second->m_visible)
            continue;
        ++bothShown;
        SCOPED_TRACE(f);
        EXPECT_FALSE(overlap(first->m_drawnRect, second->m_drawnRect));
    }
    EXPECT_GT(bothShown, 30) << "the texts land over 1.5 s";
}
