// The buttons and lamp lines of the waiting state, Start, holds and Cancel; the click test of
// image and model nodes; the money watch.
#include "PresentationTestSupport.h"

#include "../shell/Eventually.h"
#include "audio/CAudio.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "tests/support/NodePicture.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using scenetest::pictureOf;

// Drives the button, lamp, click and money functions on a loaded scene and reads the outcome back
// from node visibility, the link's lamp states, sounds and the game record. Most tests set the
// stake, figures and holds first and then call refreshButtons, because the button functions read
// that shared state instead of taking it as arguments. Start and hold calls follow on the waiting
// state a refresh has set up. The click tests write the mouse state into the shared CInputs object
// themselves and clear its edges at the end, so a press does not linger there.
class ButtonsTest : public prestest::SceneTest {
protected:
    bool shown(const char* name, int index = 0) { return findImage(name, index)->m_visible; }
    int lamp(int line) { return link().lampState(line); }
    bool playing(const char* sound) { return findSound(sound)->isPlaying(); }
    // Sets just the three figures the waiting state depends on here; credit and bank keep their
    // values.
    void setMoney(int spendable, int transferable, int paying)
    {
        figures().spendable = spendable;
        figures().transferable = transferable;
        figures().paying = paying;
    }
};

} // namespace

// Spendable 40 is below the stake of 50 and 300 can be transferred, so Transfer takes the place of
// Start and the message names the sum, 300 as 3.00.
TEST_F(ButtonsTest, TransferOfferedWhenTheStakeIsNotCovered)
{
    record().selectedStake = 50;
    setMoney(40, 300, 0);
    refreshButtons();
    EXPECT_TRUE(shown("TransferButton"));
    EXPECT_EQ(lamp(2), 3);
    EXPECT_FALSE(shown("StartButton"));
    EXPECT_FALSE(shown("BetUpButton"));
    EXPECT_EQ(lamp(5), 3) << "Bet Up's lamp is lit although its button is hidden";
    EXPECT_TRUE(shown("ExitButton"));
    EXPECT_EQ(lamp(0), 3);

    CNode2D* message = findImage("Glass#Message");
    ASSERT_TRUE(message->m_visible);
    // The picture is painted by the frame function, which this test calls by hand because it
    // renders no frames.
    messageGlassFrame(message);
    CNode2D reference;
    CText2D* font = findText("Glass#FontNo1");
    // The literal is split after \xA3 because a hex escape takes every hex digit that follows:
    // "\xA33.00" would be read as \xA33.
    PaintIntoNodeCentred(font, &reference, "Transfer \xA3" "3.00");
    EXPECT_EQ(pictureOf(*message), pictureOf(reference));
    // 5.04 s is just past the limit. The node is hidden by the next frame call, so that call has
    // to come before the check.
    advanceSeconds(5.04);
    messageGlassFrame(message);
    EXPECT_FALSE(message->m_visible) << "the transfer message stays 5 s";
}

// Each row gives the money, the holds and the stake of the last play against a selected stake of
// 100, then the buttons and lamps a refresh must produce.
TEST_F(ButtonsTest, WaitingSetUpFollowsMoneyStakeAndHolds)
{
    struct Case {
        const char* what;
        int spendable, transferable, paying;
        bool holdsEnabled;
        int heldReel;      // -1: none
        int playStake;
        bool start, betUp, transfer, cancel, holdButtons;
        int lamp1, lamp2, lamp5, lamp7;
    };
    // With 60 against a stake of 100, Start and lamp 7 stay off while Bet Up is still offered. A
    // paying figure of 7 withholds Transfer although 500 could be moved. With a play stake of 50
    // the held reel no longer counts, so Cancel and the hold buttons stay hidden.
    const Case cases[] = {
        { "no money",            0,   0, 0, false, -1, 100, false, false, false, false, false, 0, 0, 3, 0 },
        { "enough to play",    100,   0, 0, false, -1, 100, true,  true,  false, false, false, 0, 0, 3, 1 },
        { "below the stake",    60,   0, 0, false, -1, 100, false, true,  false, false, false, 0, 0, 3, 0 },
        { "shell paying out",  100, 500, 7, false, -1, 100, true,  true,  false, false, false, 0, 0, 3, 1 },
        { "holds offered",     100,   0, 0, true,  -1, 100, true,  true,  false, false, true,  0, 0, 3, 1 },
        { "a reel held",       100,   0, 0, true,   1, 100, true,  false, false, true,  true,  2, 0, 3, 1 },
        { "stake changed",     100,   0, 0, true,   1,  50, true,  true,  false, false, false, 0, 0, 3, 1 },
        { "transfer, covered", 100, 300, 0, false, -1, 100, true,  true,  true,  false, false, 0, 3, 3, 1 },
    };
    // The rows share one fixture, so each pass sets all its inputs again; a hold or message left
    // by the row before would otherwise show up in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record().selectedStake = 100;
        rules().setPlayStake(c.playStake);
        record().spin.holdsEnabled = c.holdsEnabled;
        record().spin.held = {};
        if (c.heldReel >= 0)
            record().spin.held[static_cast<std::size_t>(c.heldReel)] = true;
        setMoney(c.spendable, c.transferable, c.paying);
        figures().paying = c.paying;
        clearMessage();
        refreshButtons();
        EXPECT_EQ(shown("StartButton"), c.start);
        EXPECT_EQ(shown("BetUpButton"), c.betUp);
        EXPECT_EQ(shown("TransferButton"), c.transfer);
        EXPECT_EQ(shown("CancelButton"), c.cancel);
        EXPECT_FALSE(shown("CollectButton"));
        EXPECT_FALSE(findImage("Glass#Message")->m_visible) << "no transfer message while the stake is covered";
        for (int reel = 0; reel < 3; ++reel) {
            const bool held = reel == c.heldReel;
            // At most one reel shows Held and the others show Hold. For "a reel held", reel 1
            // shows Held and reels 0 and 2 show Hold; where holds are not offered, both kinds are
            // hidden.
            EXPECT_EQ(shown("HeldButton", reel), c.holdButtons && held);
            EXPECT_EQ(shown("HoldButton", reel), c.holdButtons && !held);
        }
        EXPECT_EQ(lamp(1), c.lamp1);
        EXPECT_EQ(lamp(2), c.lamp2);
        // This groups as (paying == 0 || betUp) ? lamp5 : 0, so "a reel held" expects 3 here even
        // though its Bet Up button is hidden.
        EXPECT_EQ(lamp(5), c.paying == 0 || c.betUp ? c.lamp5 : 0);
        EXPECT_EQ(lamp(7), c.lamp7);
        EXPECT_EQ(lamp(0), 3);
        for (int hold : {3, 4, 6})
            EXPECT_EQ(lamp(hold), 0);
    }
}

TEST_F(ButtonsTest, LampChangesGoOutOneRequestPerCallWithOnlyTheChangedLines)
{
    // The responder runs on the link thread until the link goes, so it owns what it records.
    struct Requests {
        // Guards texts, which the responder appends to on the link thread while the test polls and
        // reads it.
        std::mutex mutex;
        std::vector<std::string> texts;
    };
    auto requests = std::make_shared<Requests>();
    // Keeps only requests that begin with byte 2, and of those the text after the first slash
    // without the closing character. The copy must be taken before the buffer is overwritten with
    // the empty reply below.
    link().setResponder([requests](char* buffer, std::size_t) {
        if (buffer[0] == '\x02') {
            const std::string framed(buffer);
            std::lock_guard lock(requests->mutex);
            requests->texts.push_back(framed.substr(framed.find('/') + 1, framed.size() - framed.find('/') - 2));
        }
        buffer[0] = '\0';
        return 0;
    });
    record().selectedStake = 100;
    rules().setPlayStake(100);
    setMoney(100, 0, 0);
    refreshButtons();
    startButtons();
    link().send("freep", false);   // the last lamp request reaches the responder before it
    // The lock is taken afresh for each poll, so the responder can append between two looks.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(requests->mutex);
        return requests->texts.size() >= 5;
    }));
    std::lock_guard lock(requests->mutex);
    const std::vector<std::string> expected = {
        "sops?ops=1&state=3",     // Exit
        "sops?ops=32&state=3",    // Bet Up
        "sops?ops=128&state=1",   // Start
        "sops?ops=33&state=0",    // Start pressed: Exit and Bet Up off in one request
        "sops?ops=128&state=3",
    };
    // Drops whatever arrived after the fifth request, such as the freep one; the wait above has
    // made sure that five are there.
    requests->texts.resize(5);
    EXPECT_EQ(requests->texts, expected);
}

// Calls holdReel and cancelHolds without a refresh in between, so the checks show that both bring
// the buttons and lamps up to date themselves.
TEST_F(ButtonsTest, HoldingAReelSwapsItsButtonsAndCancelPlaysOnlyWhenSomethingWasHeld)
{
    record().selectedStake = 100;
    rules().setPlayStake(100);
    record().spin.holdsEnabled = true;
    setMoney(100, 0, 0);
    refreshButtons();
    ASSERT_TRUE(shown("BetUpButton"));

    // Cancelling with no reel held has to come first: once the sound has been started by a real
    // cancel, its silence could no longer be checked.
    cancelHolds();
    EXPECT_FALSE(playing("Sound#BombExplode")) << "nothing was held";

    holdReel(1);
    EXPECT_TRUE(record().spin.held[1]);
    EXPECT_TRUE(findSound("Sound#HoldReel", 1)->isPlaying());
    EXPECT_FALSE(shown("HoldButton", 1));
    EXPECT_TRUE(shown("HeldButton", 1));
    EXPECT_TRUE(shown("CancelButton"));
    EXPECT_EQ(lamp(1), 2);
    EXPECT_FALSE(shown("BetUpButton"));
    // Holding puts lamp 5 out along with the button, whereas a refresh with a reel already held
    // leaves the lamp at 3, as the table test expects.
    EXPECT_EQ(lamp(5), 0);

    cancelHolds();
    EXPECT_EQ(record().spin.held, (std::array<bool, 3>{}));
    EXPECT_TRUE(playing("Sound#BombExplode"));
    EXPECT_TRUE(shown("HoldButton", 1)) << "the buttons are redrawn";
    EXPECT_FALSE(shown("CancelButton"));
    EXPECT_TRUE(shown("BetUpButton"));
    EXPECT_EQ(lamp(1), 0);
}

// Start compares the selected stake of 100 with the play stake. At 100 the trail position 3, its
// held count 2 and the holds survive; at 50 they are all reset.
TEST_F(ButtonsTest, StartWithAnotherStakeLosesTheTrailAndTheHolds)
{
    for (int playStake : {100, 50}) {
        SCOPED_TRACE(playStake);
        record().selectedStake = 100;
        rules().setPlayStake(playStake);
        record().trail.position = 3;
        record().trail.heldCount = 2;
        record().spin.holdsEnabled = true;
        record().spin.held = {true, false, true};
        setMoney(200, 0, 0);
        refreshButtons();
        startButtons();
        const bool kept = playStake == 100;
        EXPECT_EQ(record().trail.position, kept ? 3 : 0);
        EXPECT_EQ(record().trail.heldCount, kept ? 2 : 0);
        EXPECT_EQ(record().spin.holdsEnabled, kept);
        EXPECT_EQ(record().spin.held[0], kept);
        // The win plan follows the selected stake, so the 100 panel is up in both passes, even
        // where the play stake is 50.
        EXPECT_TRUE(findImage("Winplan100#Symbols", 7)->m_visible);
        EXPECT_FALSE(findImage("Winplan#Symbols", 7)->m_visible);
        for (const char* name : {"StartButton", "ExitButton", "CancelButton", "BetUpButton", "HeldButton"})
            EXPECT_FALSE(shown(name)) << name;
        EXPECT_EQ(lamp(7), 3);
        for (int line : {0, 1, 2, 3, 4, 5, 6})
            EXPECT_EQ(lamp(line), 0) << line;
        EXPECT_TRUE(playing("Sound#StartButton"));
    }
}

// Covers the hit test for one image with a fixed rectangle: which shape applies, which edges count
// as inside, and what else has to be true for a press to count.
TEST_F(ButtonsTest, ImageClickCountsEdgesInsetsOutsetsAndBlinkingButtons)
{
    CNode2D* button = findImage("StartButton");
    // The click test works on the rectangle the node was last drawn in, so the test can set it
    // directly without rendering.
    button->m_drawnRect = {100, 100, 200, 200};   // 100 wide, centre (150, 150)
    CInputs::Button& left = CInputs::get().m_left;
    const IntRect inset{10, 10, 10, 10}, outset{5, 5, 5, 5};
    struct Case { const char* what; int x, y; bool circular; const IntRect* inset; const IntRect* outset; bool hit; };
    // The circle's radius is half the width, 50. The corner point lies 36 off on both axes, and
    // 36² + 36² = 2592 exceeds 50² = 2500, so it misses. Rectangle edges are inclusive, so (200,
    // 200) hits. An inset of 10 moves the left edge to 110 and an outset of 5 moves it to 95; with
    // both given, only the inset applies.
    const Case cases[] = {
        { "circle, 50 px out",        200, 150, true,  nullptr, nullptr, true  },
        { "circle, 51 px out",        201, 150, true,  nullptr, nullptr, false },
        { "circle, 50 px up",         150, 100, true,  nullptr, nullptr, true  },
        { "circle, corner",           186, 186, true,  nullptr, nullptr, false },
        { "rectangle, top left",      100, 100, false, nullptr, nullptr, true  },
        { "rectangle, bottom right",  200, 200, false, nullptr, nullptr, true  },
        { "rectangle, right of it",   201, 200, false, nullptr, nullptr, false },
        { "rectangle, left of it",     99, 150, false, nullptr, nullptr, false },
        { "inset, inside the margin", 105, 150, false, &inset,  nullptr, false },
        { "inset, on its edge",       110, 150, false, &inset,  nullptr, true  },
        { "outset, in the margin",     96, 150, false, nullptr, &outset, true  },
        { "outset, beyond it",         94, 150, false, nullptr, &outset, false },
        { "inset wins over outset",    96, 150, false, &inset,  &outset, false },
    };
    button->m_visible = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        left.pressed = true;
        left.downX = c.x;
        left.downY = c.y;
        // A hit stores the press position in slots 3 and 4. Slot 3 is zeroed first so that a miss
        // can be told from a value left by an earlier row; no row presses at x = 0.
        button->SetSlot(3, 0);
        EXPECT_EQ(isClicked("StartButton", 0, c.circular, c.inset, c.outset) != nullptr, c.hit);
        EXPECT_EQ(button->GetSlot(3), c.hit ? c.x : 0);
        if (c.hit) {
            EXPECT_EQ(button->GetSlot(4), c.y);
        }
    }

    left.downX = left.downY = 150;
    EXPECT_EQ(isClicked("StartButton", 0), button);
    button->m_visible = false;
    EXPECT_EQ(isClicked("StartButton", 0), nullptr) << "hidden";
    // A blink period lets a node be clicked while it is invisible, so a press during the dark half
    // of the blink is not lost.
    button->m_blinkPeriod = 0.5f;
    EXPECT_EQ(isClicked("StartButton", 0), button) << "blinking, in its hidden phase";
    left.pressed = false;
    EXPECT_EQ(isClicked("StartButton", 0), nullptr) << "no press in this frame";
    left.pressed = true;
    EXPECT_EQ(isClicked("StartButton", 0, false, nullptr, nullptr, 2), nullptr) << "no such mode";
    EXPECT_EQ(isClicked("NoSuchButton", 0), nullptr);
    CInputs::get().ClearEdges();
}

// Mode 1 asks about a model instead of an image, so the press is tested against the cube in space
// and not against a drawn rectangle.
TEST_F(ButtonsTest, ModelClickFollowsTheRayFromTheCamera)
{
    CNode3D* model = findModel("Clickable#Model");
    ASSERT_TRUE(model->CreatePrimitive(kPrimitiveCube, nullptr, nullptr, 10.0f, Vec3{}));
    model->SetPosition(0.0f, 0.0f, 50.0f);   // in front of the camera at the origin, looking along z
    model->Show(true);
    CVideoDevice& device = CVideoDevice::get();
    // One whole frame is run before the first question, so the camera and the model have been
    // through a render when the ray is cast.
    ASSERT_TRUE(device.BeginFrame());
    ASSERT_TRUE(device.RenderFrame());
    CInputs::Button& left = CInputs::get().m_left;
    left.pressed = true;
    struct Case { const char* what; int x, y; bool visible; bool hit; };
    const Case cases[] = {
        { "centre",         512, 768, true,  true  },
        { "beside it",      700, 768, true,  false },
        { "hidden",         512, 768, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->Show(c.visible);
        left.downX = c.x;
        left.downY = c.y;
        // Every BeginFrame is paired with the RenderFrame at the end of the pass, and the question
        // is asked between the two.
        ASSERT_TRUE(device.BeginFrame());   // the game asks during its frame step
        EXPECT_EQ(isClicked("Clickable#Model", 0, false, nullptr, nullptr, 1) != nullptr, c.hit);
        ASSERT_TRUE(device.RenderFrame());
    }
    CInputs::get().ClearEdges();
}

// Passing true stores the present figures and reports no change. Passing false compares with the
// stored ones and replaces them on a difference, so each change is reported once.
TEST_F(ButtonsTest, MoneyChangedComparesWithWhatWasRemembered)
{
    figures().credit = 500;
    figures().bank = 200;
    EXPECT_FALSE(moneyChanged(true));
    EXPECT_FALSE(moneyChanged(false));
    figures().credit = 450;
    EXPECT_TRUE(moneyChanged(false));
    EXPECT_FALSE(moneyChanged(false)) << "the new figures are stored";
    // Neither credit nor bank in the figures changes here, only the link's own win amount, and
    // that must count as a change too.
    link().addWin(100);
    EXPECT_TRUE(moneyChanged(false)) << "the bank counts the unreported win";
    EXPECT_FALSE(moneyChanged(false));
}
