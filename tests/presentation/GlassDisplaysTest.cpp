// The glass displays against the real glass font: what each paints, when it repaints, when it
// swells, and how long a message stays.
#include "PresentationTestSupport.h"

#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CText2D.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "tests/support/NodePicture.h"

#include <string>

namespace {

using scenetest::Picture;
using scenetest::pictureOf;

// Runs the glass displays' frame functions by hand, moves the test clock between calls, and
// compares the painted pixels with a reference picture. The reference is painted with the same
// font object but into a separate node, so it does not depend on the display's own code. Swells
// are read from the node's animation list, and a marker pixel tells a repaint from a picture left
// alone. Since time and animations carry over from call to call, the order of the steps in a test
// matters.
class GlassDisplaysTest : public prestest::SceneTest {
protected:
    CNode2D* credit() { return findImage("Glass#Credit"); }
    CNode2D* bank() { return findImage("Glass#Bank"); }
    CNode2D* message() { return findImage("Glass#Message"); }
    CNode2D* rtp() { return findImage("Rtp#Message"); }

    /// The picture a display of that style paints for text, made independently of the display.
    Picture expected(const std::string& text, std::uint32_t fill, std::uint32_t outline, int offset, int size)
    {
        CText2D* font = findText("Glass#FontNo1");
        const int savedSize = font->m_size;
        font->m_fillColour = fill;
        font->m_outline = true;
        font->m_outlineColour = outline;
        font->m_outlineDx = font->m_outlineDy = offset;
        CNode2D reference;
        // A size above 0 selects the centred painting of the message and percentage styles. Size 0
        // keeps the font's own size and takes the other painting call, as the money displays need.
        if (size > 0) {
            font->m_size = size;
            PaintIntoNodeCentred(font, &reference, "%s", text.c_str());
        } else {
            PaintIntoNode(font, &reference, -1, 40, "%s", text.c_str());
        }
        // The font belongs to the scene and is shared with the displays, so its size is put back;
        // otherwise a money picture made after a line would come out at 32.
        font->m_size = savedSize;
        return pictureOf(reference);
    }
    Picture money(const std::string& text) { return expected(text, 0xFFFF0000, 0xFFFFFFFF, 2, 0); }
    Picture line(const std::string& text) { return expected(text, 0xFFFF0000, 0xFFFFFF00, 2, 32); }

    static bool swelling(CNode2D* node)
    {
        for (const CNodeAnimation* a : node->animations())
            if (a->m_kind == kAnimScale && !a->hasEnded())
                return true;
        return false;
    }
    /// Frames enough for a swell of 0.5 s to end and be dropped.
    static void settle(CNode2D* node, bool (*frame)(CNode2D*))
    {
        // The test clock is not advanced here, so the frame calls alone have to bring the swell to
        // its end.
        for (int i = 0; i < 20; ++i)
            frame(node);
    }
    /// Writes a marker into the picture's first pixel; a repaint clears it.
    static void mark(CNode2D* node)
    {
        if (std::uint32_t* pixels = node->Lock())
            pixels[0] = 0x12345678;
        node->Unlock();
    }
    // at() throws on an empty picture instead of reading past its end.
    static bool marked(CNode2D* node) { return pictureOf(*node).pixels.at(0) == 0x12345678; }
};

} // namespace

TEST_F(GlassDisplaysTest, CreditPaintsItsFirstFrameAndSwellsOnlyWhenRising)
{
    creditGlassFrame(credit());
    EXPECT_EQ(pictureOf(*credit()), money("0.00"));
    EXPECT_TRUE(swelling(credit())) << "the first value is compared with -1, so it rises";

    figures().credit = 1000;
    // The first settling call repaints and starts the swell for the rise from 0 to 1000, and the
    // remaining calls run it out.
    settle(credit(), creditGlassFrame);
    EXPECT_EQ(pictureOf(*credit()), money("10.00"));
    settle(credit(), creditGlassFrame);
    EXPECT_FALSE(swelling(credit()));

    figures().credit = 950;
    creditGlassFrame(credit());
    EXPECT_EQ(pictureOf(*credit()), money("9.50"));
    EXPECT_FALSE(swelling(credit())) << "a falling credit is repainted without a swell";
}

TEST_F(GlassDisplaysTest, UnchangedFiguresRepaintOnceASecond)
{
    figures().credit = 500;
    creditGlassFrame(credit());
    mark(credit());
    // 0.96 s stays inside the second and the further 0.08 s makes 1.04 s, so the two checks stand
    // on either side of the limit.
    advanceSeconds(0.96);
    creditGlassFrame(credit());
    EXPECT_TRUE(marked(credit())) << "nothing is painted while the value stands within the second";
    advanceSeconds(0.08);
    creditGlassFrame(credit());
    EXPECT_FALSE(marked(credit()));
    EXPECT_EQ(pictureOf(*credit()), money("5.00"));
}

// The display adds three amounts: 1000 + 200 + 50 = 1250 is shown as 12.50. Unlike the credit, it
// swells on a fall as well.
TEST_F(GlassDisplaysTest, BankShowsBankUnreportedWinAndWinFigureAndSwellsOnEveryChange)
{
    figures().bank = 1000;
    link().addWin(200);
    flags().bankWinFigure = 50;
    bankGlassFrame(bank());
    EXPECT_EQ(pictureOf(*bank()), money("12.50"));
    EXPECT_TRUE(swelling(bank()));

    struct Step { int bank; int winFigure; const char* shown; bool swells; };
    const Step steps[] = {
        { 1000, 50, "12.50", false },   // unchanged
        {  900, 50, "11.50", true  },   // downwards too
        {  900, 80, "11.80", true  },   // a feature counting out
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown);
        // Runs out the swell of the step before while the old figures still stand, so a swell seen
        // afterwards belongs to this step's change.
        settle(bank(), bankGlassFrame);
        ASSERT_FALSE(swelling(bank()));
        figures().bank = s.bank;
        flags().bankWinFigure = s.winFigure;
        bankGlassFrame(bank());
        EXPECT_EQ(pictureOf(*bank()), money(s.shown));
        EXPECT_EQ(swelling(bank()), s.swells);
    }
}

TEST_F(GlassDisplaysTest, MessageStaysForItsTimeOrUntilCleared)
{
    showMessage(2.0f, "HOLD THAT WIN!");
    EXPECT_TRUE(message()->m_visible);
    messageGlassFrame(message());
    EXPECT_EQ(pictureOf(*message()), line("HOLD THAT WIN!"));
    // The two advances add up to 2.04 s, just over the 2 s asked for. Expiry drops the picture as
    // well as hiding the node.
    advanceSeconds(1.96);
    messageGlassFrame(message());
    EXPECT_TRUE(message()->m_visible);
    advanceSeconds(0.08);
    messageGlassFrame(message());
    EXPECT_FALSE(message()->m_visible);
    EXPECT_FALSE(message()->hasPicture());

    showMessage(-1.0f, "INSERT %dp FOR CREDIT", 30);
    messageGlassFrame(message());
    advanceSeconds(100000.0);
    messageGlassFrame(message());
    EXPECT_TRUE(message()->m_visible) << "a negative time has no limit";
    EXPECT_EQ(pictureOf(*message()), line("INSERT 30p FOR CREDIT"));

    // A new message needs no clearing first, even when the one before it had no time limit.
    showMessage(2.0f, "NUDGE NOW!");
    messageGlassFrame(message());
    EXPECT_EQ(pictureOf(*message()), line("NUDGE NOW!")) << "the next message replaces it";
    clearMessage();
    EXPECT_FALSE(message()->m_visible);
    EXPECT_FALSE(message()->hasPicture());
    messageGlassFrame(message());
    EXPECT_FALSE(message()->hasPicture());
}

// The 70 letters are given as an argument and not as the format, so the cut is shown to apply to
// the finished text.
TEST_F(GlassDisplaysTest, MessageIsCutTo63CharactersAndAnEmptyOneClears)
{
    showMessage(-1.0f, "%s", std::string(70, 'W').c_str());
    messageGlassFrame(message());
    EXPECT_EQ(pictureOf(*message()), line(std::string(kMessageCharacters, 'W')));

    showMessage(-1.0f, "%s", "");
    EXPECT_FALSE(message()->m_visible) << "an empty text does not bring the last picture back";
    // A null format is accepted and treated like an empty text.
    showMessage(-1.0f, nullptr);
    EXPECT_FALSE(message()->m_visible);
}

TEST_F(GlassDisplaysTest, PulseSwellsTheMessageOnceOverItsPeriod)
{
    showMessage(-1.0f, "GAMBLE");
    pulseMessage(1.5f);
    ASSERT_EQ(message()->animations().size(), 1u);
    const CNodeAnimation& pulse = *message()->animations().front();
    EXPECT_EQ(pulse.m_kind, kAnimScale);
    // The animation runs out and back again, so each way takes half of the 1.5 s period, 0.75 s.
    EXPECT_FLOAT_EQ(pulse.m_seconds, 0.75f);
    EXPECT_TRUE(pulse.m_return);
    EXPECT_FALSE(pulse.m_loop);
    EXPECT_FALSE(pulse.m_blocking);
}

TEST_F(GlassDisplaysTest, ReturnPercentageIsPaintedOnceAboveZero)
{
    // Taken before the first frame call, so that the frame with a percentage of 0 can be shown to
    // paint nothing.
    const Picture blank = pictureOf(*rtp());
    rtpGlassFrame(rtp());
    EXPECT_EQ(pictureOf(*rtp()), blank) << "0 is never shown";
    figures().returnPercentage = 78;
    rtpGlassFrame(rtp());
    const Picture shown = pictureOf(*rtp());
    EXPECT_EQ(shown, expected("78", 0xFF000000, 0xFFFFFFFF, 1, 16));
    figures().returnPercentage = 80;
    // Five seconds would bring the credit display its once-a-second repaint; this display keeps
    // the 78 it painted first.
    advanceSeconds(5.0);
    rtpGlassFrame(rtp());
    EXPECT_EQ(pictureOf(*rtp()), shown) << "a later report does not repaint it";
}
