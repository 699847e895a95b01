// What each group action code does to a node, and the small per-frame functions of the flows.
#include "PresentationTestSupport.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CNodeAnimation.h"
#include "media/CMediaLibrary.h"
#include "presentation/GroupAction.h"
#include "presentation/SceneLookup.h"

namespace {

// Gives single action codes to nodes and reads back the fields they leave, then plays the
// per-frame functions by hand, so nothing is drawn. Most tests build their own nodes and set them
// to values a code must change or leave alone. The group, repeat and nudge tests instead use nodes
// that the fixture loads into the media library afresh for each test. Time moves only when a test
// advances the manual clock.
class GroupActionTest : public prestest::ContextTest {};

/// Plays the node's per-frame function until it removes itself or frames run out.
int runFrameFunction(CNode2D& node, int frames)
{
    // Returning false is how a frame function asks to be taken off, and this loop does the taking
    // off. The limit stops a function that keeps returning true. The clock stands still here, so a
    // function that waits for the clock needs advanceSeconds between calls.
    int played = 0;
    while (node.m_frameFunction && played < frames) {
        if (!node.m_frameFunction(&node))
            node.m_frameFunction = nullptr;
        ++played;
    }
    return played;
}

} // namespace

TEST_F(GroupActionTest, ImageCodesSetVisibilityOpacityAndBlink)
{
    // Each row gives the expected state after one code, fields it must not touch included. Opacity
    // and blink amounts count in thousandths: 500 gives opacity 0.5, and 250 gives a blink period
    // of 0.25. Hide and show also stop the blinking, and hide keeps the 0.3 opacity.
    struct Case { int code; float amount; bool visible; float opacity; float blink; };
    const Case cases[] = {
        { kGroupHide,    0.0f,   false, 0.3f,  0.0f  },
        { kGroupShow,    0.0f,   true,  0.0f,  0.0f  },   // opacity 0 draws opaque
        { kGroupOpacity, 500.0f, false, 0.5f,  0.75f },
        { kGroupBlink,   250.0f, false, 0.3f,  0.25f },
        { 6,             99.0f,  false, 0.3f,  0.75f },   // no effect
        { 12345,         99.0f,  false, 0.3f,  0.75f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CNode2D node;
        // The starting opacity and blink are not zero, so a field left alone can be told from one
        // that was cleared.
        node.m_visible = false;
        node.m_opacity = 0.3f;
        node.m_blinkPeriod = 0.75f;
        groupAction(&node, c.amount, c.code);
        EXPECT_EQ(node.m_visible, c.visible);
        EXPECT_FLOAT_EQ(node.m_opacity, c.opacity);
        EXPECT_FLOAT_EQ(node.m_blinkPeriod, c.blink);
    }
}

TEST_F(GroupActionTest, ResetClearsEverythingTheFlowsSet)
{
    CNode2D node;
    node.m_visible = true;
    node.m_blinkPeriod = 0.5f;
    node.m_opacity = 0.4f;
    node.m_soundIndex = 1;
    node.m_frameFunction = playAnimationsFrame;
    // A low and a high slot are filled, so that a reset clearing only the first few would be
    // caught by the loop below.
    node.SetSlot(0, 77);
    node.SetSlot(31, 9);
    node.AddAnimation(CreateAnimation(kAnimHide, 1.0f));
    groupAction(&node, 0.0f, kGroupReset);
    EXPECT_FALSE(node.m_visible);
    EXPECT_EQ(node.m_blinkPeriod, 0.0f);
    EXPECT_EQ(node.m_opacity, 0.0f);
    EXPECT_EQ(node.m_soundIndex, 0);
    EXPECT_EQ(node.m_frameFunction, nullptr);
    EXPECT_TRUE(node.animations().empty());
    for (int slot = 0; slot < CNode2D::kSlotCount; ++slot)
        EXPECT_EQ(node.GetSlot(slot), 0) << slot;
}

TEST_F(GroupActionTest, FadesPlayToTheirEndThroughPlayAnimationsFrame)
{
    CNode2D out;
    out.m_visible = true;
    // Each fade-out queues an opacity change and then a hide, so two calls leave four animations.
    // The amount is in milliseconds: 400 becomes 0.4 seconds.
    groupAction(&out, 400.0f, kGroupFadeOut);
    groupAction(&out, 400.0f, kGroupFadeOut);   // a second fade queues behind the first
    ASSERT_EQ(out.animations().size(), 4u);
    EXPECT_EQ(out.animations()[0]->m_kind, kAnimOpacity);
    EXPECT_FLOAT_EQ(out.animations()[0]->m_seconds, 0.4f);
    EXPECT_EQ(out.animations()[1]->m_kind, kAnimHide);
    EXPECT_EQ(out.m_frameFunction, playAnimationsFrame);
    // The 200 calls are an upper limit that must cover both queued fades. The hide at the end of
    // the queue turns the node invisible, not the opacity reaching a low value.
    runFrameFunction(out, 200);
    EXPECT_FALSE(out.m_visible);
    EXPECT_EQ(out.m_frameFunction, nullptr) << "the fade's end lets the function go";

    const float target = 0.6f;
    CNode2D in;
    in.m_visible = false;
    // Slot 0 carries the address of the wanted opacity, not the number itself. The float is
    // declared before the node, so it outlives every use the node makes of it.
    in.SetSlot(0, reinterpret_cast<std::intptr_t>(&target));
    groupAction(&in, 200.0f, kGroupFadeIn);
    EXPECT_TRUE(in.m_visible);
    // The fade-in shows the node at once and starts just above zero, because an opacity of exactly
    // 0 would draw it opaque for a moment.
    EXPECT_FLOAT_EQ(in.m_opacity, 0.01f);
    runFrameFunction(in, 200);
    EXPECT_TRUE(in.m_visible);
    EXPECT_FLOAT_EQ(in.m_opacity, target);

    CNode2D opaque;
    groupAction(&opaque, 200.0f, kGroupFadeIn);
    runFrameFunction(opaque, 200);
    EXPECT_FLOAT_EQ(opaque.m_opacity, 1.0f) << "no target in slot 0: fully opaque";
}

namespace {
int g_called = 0;
bool countCall(CNode2D* node)
{
    // The comparison adds 1 for a real node and 0 for null, so a null member would leave the total
    // short.
    g_called += node != nullptr;
    return true;
}
} // namespace

TEST_F(GroupActionTest, CallReachesEveryMemberOfTheGroup)
{
    // The counter is global because groupCall takes a plain function, which can carry no state. It
    // is cleared here so that a repeated run starts from zero.
    g_called = 0;
    groupCall("Winplan#Group", countCall);
    // The fixture's table puts eight Winplan#Symbols nodes in this group. The other win plans have
    // groups of their own and must not add to the count.
    EXPECT_EQ(g_called, 8);
    // The function to call is known only while groupCall runs. The same code sent straight to the
    // group must therefore leave the count at 8.
    CMediaLibrary::get().ForEachInGroup("Winplan#Group", groupAction, 0.0f, kGroupCall, kEveryGroup);
    EXPECT_EQ(g_called, 8) << "outside groupCall there is no function to call";
}

TEST_F(GroupActionTest, ModelCodesHideShowScaleAndReset)
{
    CNode3D model;
    model.m_blinkPeriod = 0.5f;
    // Unlike opacity and blink, the model scale is taken as it stands: 2.5 means 2.5 times, not
    // thousandths.
    groupAction(&model, 2.5f, kGroupModelScale);
    EXPECT_FLOAT_EQ(model.m_scaleX, 2.5f);
    EXPECT_FLOAT_EQ(model.m_scaleZ, 2.5f);
    groupAction(&model, 0.0f, kGroupModelShow);
    EXPECT_EQ(model.m_blinkPeriod, 0.0f);
    model.m_blinkPeriod = 0.5f;
    model.AddAnimation(CreateAnimation(kAnimHide, 1.0f));
    groupAction(&model, 0.0f, kGroupModelReset);
    EXPECT_EQ(model.m_blinkPeriod, 0.0f);
    EXPECT_TRUE(model.animations().empty());
}

TEST_F(GroupActionTest, OppositeAndRepeatNoFollowTheirPartner)
{
    CNode2D partner, follower;
    // oppositeFrame finds its partner through the address in slot 0, while repeatNoFrame looks up
    // Repeat#TextYes by name and needs no slot.
    follower.SetSlot(0, reinterpret_cast<std::intptr_t>(&partner));
    CNode2D* yes = findImage("Repeat#TextYes");
    // Going back to true after false shows that the follower turns both ways and does not stick
    // after its first change.
    for (bool partnerShown : {true, false, true}) {
        SCOPED_TRACE(partnerShown);
        partner.m_visible = partnerShown;
        EXPECT_TRUE(oppositeFrame(&follower));
        EXPECT_EQ(follower.m_visible, !partnerShown);
        yes->m_visible = partnerShown;
        CNode2D no;
        EXPECT_TRUE(repeatNoFrame(&no));
        EXPECT_EQ(no.m_visible, !partnerShown);
    }
}

TEST_F(GroupActionTest, NudgeButtonsShowOnceTheDelayHasRun)
{
    CNode2D holder;
    EXPECT_FALSE(nudgeButtonsFrame(&holder)) << "no nudges: the function goes";
    record().spin.nudgesAvailable = true;
    // With nudges available and the delay still running, the function asks to stay and the buttons
    // remain hidden.
    flags().nudgeButtonDelay.start(1.0f);
    EXPECT_TRUE(nudgeButtonsFrame(&holder));
    EXPECT_FALSE(findImage("NudgeButton", 2)->m_visible);
    // 1.04 seconds is just past the 1-second delay. The next call shows all three buttons and
    // returns false, as its work is done.
    advanceSeconds(1.04);
    EXPECT_FALSE(nudgeButtonsFrame(&holder));
    for (int reel = 0; reel < 3; ++reel)
        EXPECT_TRUE(findImage("NudgeButton", reel)->m_visible) << reel;
}
