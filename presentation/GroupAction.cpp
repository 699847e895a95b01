// What a group walk does to each member, and the small per-frame functions of the play flow.
#include "presentation/GroupAction.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CNodeAnimation.h"
#include "media/CMediaLibrary.h"
#include "presentation/PresentationContext.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/RulesContext.h"

namespace {

constexpr float kFadeFloor = 0.01f;   // faded pictures stop just short of invisible

// The function the walk of groupCall hands to each member (main thread).
bool (*g_groupCallFunction)(CNode2D* node) = nullptr;

/// The fade's animations, played by playAnimationsFrame (a node that has it keeps just the one).
void fade(CNode2D& node, float from, float to, float seconds, bool hideAtEnd)
{
    node.AddAnimation(CreateAnimation(kAnimOpacity, from, to, seconds, true, false, false));
    if (hideAtEnd)
        node.AddAnimation(CreateAnimation(kAnimHide));
    node.m_frameFunction = playAnimationsFrame;
}

/// The opacity a fade-in ends at: the float slot 0 points to, or opaque.
float fadeInTarget(const CNode2D& node)
{
    const auto* target = reinterpret_cast<const float*>(node.GetSlot(0));
    return target ? *target : 1.0f;
}

void resetImage(CNode2D& node)
{
    node.RemoveAnimation();
    node.m_blinkPeriod = 0.0f;
    node.m_frameFunction = nullptr;
    node.m_opacity = 0.0f;
    node.m_visible = false;
    node.m_soundIndex = 0;
    for (int slot = 0; slot < CNode2D::kSlotCount; ++slot)
        node.SetSlot(slot, 0);
}

void imageAction(CNode2D& node, float amount, int code)
{
    switch (code) {
    case kGroupHide:
        node.m_visible = false;
        node.m_blinkPeriod = 0.0f;
        break;
    case kGroupShow:
        node.m_visible = true;
        node.m_blinkPeriod = 0.0f;
        node.m_opacity = 0.0f;
        break;
    case kGroupOpacity:
        node.m_opacity = amount / 1000.0f;
        break;
    case kGroupFadeOut:
        fade(node, 1.0f, kFadeFloor, amount / 1000.0f, true);
        break;
    case kGroupFadeIn:
        node.m_visible = true;
        node.m_blinkPeriod = 0.0f;
        node.m_opacity = kFadeFloor;   // not one opaque frame before the fade's first value
        fade(node, kFadeFloor, fadeInTarget(node), amount / 1000.0f, false);
        break;
    case kGroupReset:
        resetImage(node);
        break;
    case kGroupCall:
        if (g_groupCallFunction)
            g_groupCallFunction(&node);
        break;
    case kGroupBlink:
        node.m_blinkPeriod = amount / 1000.0f;
        break;
    default:
        break;
    }
}

void modelAction(CNode3D& node, float amount, int code)
{
    switch (code) {
    case kGroupModelHide:
        node.m_blinkPeriod = 0.0f;
        node.Show(false);
        break;
    case kGroupModelShow:
        node.m_blinkPeriod = 0.0f;
        node.Show(true);
        break;
    case kGroupModelScale:
        node.SetScale(amount, amount, amount);
        break;
    case kGroupModelReset:
        node.Show(false);
        node.m_blinkPeriod = 0.0f;
        node.RemoveAnimation();
        for (int slot = 0; slot < CNode3D::kSlotCount; ++slot)
            node.SetSlot(slot, 0);
        break;
    default:
        break;
    }
}

} // namespace

void groupAction(void* node, float amount, int code)
{
    if (node == nullptr)
        return;
    if (code >= kGroupModelHide)
        modelAction(*static_cast<CNode3D*>(node), amount, code);
    else
        imageAction(*static_cast<CNode2D*>(node), amount, code);
}

void groupCall(const char* group, bool (*fn)(CNode2D* node))
{
    g_groupCallFunction = fn;
    CMediaLibrary::get().ForEachInGroup(group, groupAction, 0.0f, kGroupCall, kEveryGroup);
    g_groupCallFunction = nullptr;
}

bool playAnimationsFrame(CNode2D* node)
{
    // Without the keep flag: a destroy animation may end the node here.
    PlayAnimations(node, -1, -1, 0);
    return true;
}

bool nudgeButtonsFrame(CNode2D*)
{
    PresentationContext& context = presentationContext();
    const SpinState& spin = context.rules->record().spin;
    if (!spin.nudgesAvailable && !spin.nudgePhase)
        return false;
    if (!context.flags->nudgeButtonDelay.expired())
        return true;
    for (int reel = 0; reel < kReelCount; ++reel)
        showNode(findImage("NudgeButton", reel), true);
    return false;
}

bool repeatNoFrame(CNode2D* node)
{
    if (const CNode2D* yes = findImage("Repeat#TextYes"))
        node->m_visible = !yes->m_visible;
    return true;
}

bool oppositeFrame(CNode2D* node)
{
    if (const auto* other = reinterpret_cast<const CNode2D*>(node->GetSlot(0)))
        node->m_visible = !other->m_visible;
    return true;
}
