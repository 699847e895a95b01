// Null-safe actions on sounds, image nodes and groups.
#include "presentation/SceneActions.h"

#include "audio/CAudio.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "media/CMediaLibrary.h"
#include "presentation/GroupAction.h"

namespace {

// Shared by resetGroup, showGroup and hideGroup, which differ only in the code they pass;
// groupAction then does the work on the members.
void eachMember(const char* group, int code)
{
    CMediaLibrary::get().ForEachInGroup(group, groupAction, 0.0f, code, kEveryGroup);
}

} // namespace

void playSound(CAudio* sound)
{
    if (sound)
        sound->play();
}

void loopSound(CAudio* sound)
{
    if (sound)
        sound->playLooping();
}

void stopSound(CAudio* sound)
{
    if (sound)
        sound->stop();
}

bool isSoundPlaying(const CAudio* sound)
{
    return sound && sound->isPlaying();
}

// The volume is set between stop and play, so the loop starts at the new level even if the sound
// was already playing.
void restartLooping(CAudio* sound, int volume)
{
    if (!sound)
        return;
    sound->stop();
    sound->setVolume(volume);
    sound->playLooping();
}

void fadeOutSound(CAudio* sound, float seconds)
{
    if (sound)
        sound->fadeOut(seconds, 100);
}

void showNode(CNode2D* node, bool shown)
{
    if (node)
        node->m_visible = shown;
}

bool isNodeShown(const CNode2D* node)
{
    return node && (node->m_visible || node->m_blinkPeriod > 0.0f);
}

// Changes only the period and leaves m_visible alone. Clearing a blink with 0 can therefore leave
// the node hidden, so call showNode afterwards when the final state matters.
void setBlink(CNode2D* node, float periodSeconds)
{
    if (node)
        node->m_blinkPeriod = periodSeconds;
}

void resetNode(CNode2D* node)
{
    // Calls the same groupAction that resetGroup runs over a group, so one node and a whole group
    // are reset alike.
    if (node)
        groupAction(node, 0.0f, kGroupReset);
}

void resetGroup(const char* group)
{
    eachMember(group, kGroupReset);
}

void showGroup(const char* group)
{
    eachMember(group, kGroupShow);
}

void hideGroup(const char* group)
{
    eachMember(group, kGroupHide);
}

void placeNode(CNode2D* node, float x, float y)
{
    if (!node)
        return;
    node->m_x = x;
    node->m_y = y;
}

void animateValue(CNode2D* node, int kind, float from, float to, float seconds, Blocking blocking)
{
    // The animation is created inside the null check, so none is left without a node to hold it.
    // Adding it does not set the frame function; playAnimationsEachFrame does that.
    if (node)
        node->AddAnimation(CreateAnimation(kind, from, to, seconds, blocking == Blocking::Yes, false, false));
}

void animateMove(CNode2D* node, const Vec3& from, const Vec3& to, float seconds, Blocking blocking)
{
    if (node)
        node->AddAnimation(CreateAnimation(kAnimMove, &from, &to, seconds, blocking == Blocking::Yes, false, false, 1));
}

void animateTimer(CNode2D* node, int kind, float seconds)
{
    if (node)
        node->AddAnimation(CreateAnimation(kind, seconds));
}

void clearAnimations(CNode2D* node)
{
    // Null stands for every animation here. Unlike resetNode, this keeps the visible flag, the
    // blink and the frame function.
    if (node)
        node->RemoveAnimation(nullptr);
}

void playAnimationsEachFrame(CNode2D* node)
{
    // A node has a single frame function, so this replaces whatever was set before.
    if (node)
        node->m_frameFunction = playAnimationsFrame;
}
