// The input object: mouse, touch and key events into the fields the game reads, edges and flush.
#include "graphics/CInputs.h"

#include "engine/CClock.h"

#include <gtest/gtest.h>

namespace {

// Sends hand-built Irrlicht events to the shared CInputs object and checks the fields it keeps:
// press and release flags, held state, counts and positions. mouse() and key() zero an event and
// fill in just the fields the tests use. Since every test works on the same object, the fixture
// flushes it and sets the platform number to 0 beforehand, and runs on the manual clock so that
// press times are exact.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y)
{
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    return e;
}

irr::SEvent key(wchar_t character, bool down, bool shift = false)
{
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Char = character;
    e.KeyInput.PressedDown = down;
    e.KeyInput.Shift = shift;
    return e;
}

class InputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClock::setManual(true);
        inputs.Flush();
        inputs.setPlatformNumber(0);
    }
    // The input object and the clock mode outlive the test, so both are put back for whatever runs
    // next in the same process.
    void TearDown() override
    {
        inputs.setPlatformNumber(0);
        CClock::setManual(false);
    }
    CInputs& inputs = CInputs::get();
};

} // namespace

TEST_F(InputsTest, PressAndReleaseOfTheLeftButtonOrTouch)
{
    inputs.OnEvent(mouse(irr::EMIE_MOUSE_MOVED, 30, 40));
    EXPECT_TRUE(inputs.m_moved);
    inputs.OnEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 31, 41));
    EXPECT_TRUE(inputs.m_left.pressed);
    EXPECT_TRUE(inputs.m_left.held);
    // The press event carries 31, but pressX takes the position left by the earlier move, 30.
    EXPECT_EQ(inputs.m_left.pressX, 30);   // the pointer at the moment of the press
    EXPECT_EQ(inputs.m_left.downX, 31);    // where the event says it went down
    EXPECT_EQ(inputs.m_left.presses, 1);
    CClock::advanceMs(120);
    inputs.OnEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 31, 41));
    EXPECT_TRUE(inputs.m_left.released);
    EXPECT_EQ(inputs.m_left.releases, 1);
    EXPECT_FALSE(inputs.m_left.held);       // no platform: held and pressed cleared
    EXPECT_FALSE(inputs.m_left.pressed);
    EXPECT_EQ(inputs.m_left.downX, 0);
    EXPECT_EQ(inputs.m_left.timeMs, -120);  // press tick minus release tick
    EXPECT_EQ(inputs.m_right.presses, 0);
}

TEST_F(InputsTest, AttachedPlatformKeepsHeldAfterRelease)
{
    // With a platform number set, a release only adds its own flag; with 0, as in the test above,
    // it also clears held and pressed.
    inputs.setPlatformNumber(3);
    inputs.OnEvent(mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 5, 6));
    inputs.OnEvent(mouse(irr::EMIE_RMOUSE_LEFT_UP, 5, 6));
    EXPECT_TRUE(inputs.m_right.held);
    EXPECT_TRUE(inputs.m_right.pressed);
    EXPECT_TRUE(inputs.m_right.released);
}

TEST_F(InputsTest, KeysCountAndClearEdgesKeepsCounts)
{
    inputs.OnEvent(key(L'a', true, true));
    EXPECT_TRUE(inputs.m_keyDown);
    EXPECT_TRUE(inputs.m_shift);
    inputs.OnEvent(key(L'a', false));
    EXPECT_TRUE(inputs.m_keyUp);
    EXPECT_FALSE(inputs.m_keyDown);
    inputs.OnEvent(key(L'b', true));
    const KeyboardState state = inputs.keyboard();
    EXPECT_EQ(state.key, 'b');
    // Counts add up over different keys: a and b went down, only a came up.
    EXPECT_EQ(state.keyDowns, 2);
    EXPECT_EQ(state.keyUps, 1);

    inputs.OnEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 1, 1));
    // Drops the one-time flags but keeps held and the counts, so a button still down stays known
    // after the edges are cleared.
    inputs.ClearEdges();
    EXPECT_FALSE(inputs.m_keyDown);
    EXPECT_FALSE(inputs.m_left.pressed);
    EXPECT_TRUE(inputs.m_left.held);
    EXPECT_EQ(inputs.m_left.presses, 1);

    inputs.m_scaleX = 2.0f;
    inputs.Flush();
    EXPECT_EQ(inputs.m_keyDowns, 0);
    EXPECT_FALSE(inputs.m_left.held);
    EXPECT_EQ(inputs.m_scaleX, 2.0f);   // scale and origin survive a flush
    // Flush leaves the scale alone, so it is reset by hand; otherwise 2.0 would carry over into
    // later tests.
    inputs.m_scaleX = 1.0f;
}
