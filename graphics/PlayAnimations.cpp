// Playing a node's animations once per frame and applying their values to image and model nodes.
#include "graphics/CNodeAnimation.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/GraphicsHooks.h"
#include "media/CMediaLibrary.h"
#include "media/PackageSettings.h"

#include <algorithm>
#include <array>

namespace {

/// The animations one walk takes off its node. The few a walk removes are held in place, so
/// playing animations every frame does not allocate; a longer list spills onto the heap.
class RemovalList {
public:
    // One walk can mark the same animation twice, for example when a remove animation names one
    // that has already ended. Keeping it once means the node is asked to remove it once.
    void add(CNodeAnimation* animation)
    {
        if (contains(animation))
            return;
        // The first 16 go into the array; the seventeenth and later ones go to the vector, which
        // allocates.
        if (m_count < m_held.size())
            m_held[m_count++] = animation;
        else
            m_spilled.push_back(animation);
    }
    template <typename Action>
    void forEach(Action action) const
    {
        for (std::size_t i = 0; i < m_count; ++i)
            action(m_held[i]);
        for (CNodeAnimation* animation : m_spilled)
            action(animation);
    }

private:
    bool contains(const CNodeAnimation* animation) const
    {
        // Only the filled part is searched, as the slots behind it hold null.
        const auto heldEnd = m_held.begin() + static_cast<std::ptrdiff_t>(m_count);
        return std::find(m_held.begin(), heldEnd, animation) != heldEnd
            || std::find(m_spilled.begin(), m_spilled.end(), animation) != m_spilled.end();
    }

    std::array<CNodeAnimation*, 16> m_held{};
    std::size_t m_count = 0;
    std::vector<CNodeAnimation*> m_spilled;
};

/// What one walk over a node's list decided.
struct PlayState {
    // Starts true, so an empty list counts as ended; each animation the walk plays clears it.
    bool allEnded = true;
    bool destroy = false;
    RemovalList* removal = nullptr;
};

void markForRemoval(PlayState& state, CNodeAnimation* animation)
{
    // Removal waits until the walk is over, because taking an animation out now would shift the
    // indexes and destroy one still in use.
    state.removal->add(animation);
}

/// A tint animation's value as an opaque ARGB colour: red, green and blue in x, y and z, each
/// truncated and kept to its low byte.
std::uint32_t opaqueColour(const Vec3& v)
{
    // For example, (255, 128, 0) gives 0xFFFF8000.
    return 0xFF000000u | (static_cast<std::uint32_t>(static_cast<int>(v.x)) & 0xFF) << 16
         | (static_cast<std::uint32_t>(static_cast<int>(v.y)) & 0xFF) << 8
         | (static_cast<std::uint32_t>(static_cast<int>(v.z)) & 0xFF);
}

void soundAction(CNode2D* node, SoundAction action)
{
    // Slot 0 of the node has to hold a pointer to the sound's name, or 0 for no sound.
    const char* name = reinterpret_cast<const char*>(node->GetSlot(0));
    SoundActionHook hook = getSoundActionHook();
    if (name == nullptr || hook == nullptr)
        return;
    if (void* sound = CMediaLibrary::get().Lookup(name, node->m_soundIndex))
        hook(sound, action);
}

/// Effects shared by both node types: call, wait while, remove animation, destroy.
template <typename Node>
bool applyCommon(Node* node, CNodeAnimation* a, const Vec3& v, PlayState& state)
{
    // Returns true for a kind it handled, so the caller's own switch is skipped. Apart from wait
    // while, these kinds act only once the animation's x value is not zero.
    switch (a->m_kind) {
    case kAnimDestroy:
        if (v.x != 0.0f) {
            // Overrides the false that walk has just set. An animation played later in the same
            // walk sets it to false again, and the node then survives this frame.
            state.allEnded = true;
            state.destroy = true;
        }
        return true;
    case kAnimCall:
        if (v.x != 0.0f) {
            // The function runs in the middle of the walk, so it must not remove this animation or
            // destroy the node: both are used afterwards. Marking the animation makes the call
            // happen once.
            if (a->m_function)
                reinterpret_cast<CNodeAnimation::CallFunction>(const_cast<void*>(a->m_function))(a->m_argument);
            markForRemoval(state, a);
        }
        return true;
    case kAnimWaitWhile:
        // Asked again on each walk while it holds, whatever the animation's value; without a
        // predicate the wait ends at once.
        if (a->m_predicate == nullptr || !a->m_predicate(a->m_argument))
            markForRemoval(state, a);
        return true;
    case kAnimFrameFunction:
        if (v.x != 0.0f) {
            node->m_frameFunction = reinterpret_cast<typename Node::FrameFunction>(const_cast<void*>(a->m_function));
            markForRemoval(state, a);
        }
        return true;
    case kAnimRemoveAnimation:
        if (v.x != 0.0f) {
            auto& list = node->animations();
            // The argument is a position in the list as it stands now, since marked animations are
            // still in it. In a list of four, 1 names the second even if the first is already
            // marked. A position outside the list removes only this animation.
            const auto position = static_cast<std::size_t>(a->m_argument);
            if (a->m_argument >= 0 && position < list.size())
                markForRemoval(state, list[position]);
            markForRemoval(state, a);
        }
        return true;
    default:
        return false;
    }
}

void apply2D(CNode2D* node, CNodeAnimation* a, const Vec3& v, PlayState& state)
{
    if (applyCommon(node, a, v, state))
        return;
    // A hidden node ignores movement, scale, opacity, spin and frame values, but its animations
    // keep advancing. When shown again it takes up the value they have reached by then.
    const bool visible = node->m_visible;
    switch (a->m_kind) {
    case kAnimMove:
    case kAnimCurve:
        if (visible) {
            node->m_x = v.x;
            node->m_y = v.y;
        }
        break;
    case kAnimScale:
        if (visible)
            node->m_scaleX = node->m_scaleY = v.x;
        break;
    case kAnimOpacity:
        if (visible)
            node->m_opacity = v.x;
        break;
    case kAnimSpin:
        if (visible)
            node->m_spin = v.x;
        break;
    case kAnimShow:
        if (v.x != 0.0f) {
            // Ends any blinking, which could otherwise change the visibility set here.
            node->m_blinkPeriod = 0.0f;
            node->m_visible = true;
        }
        break;
    case kAnimHide:
        if (v.x != 0.0f) {
            node->m_blinkPeriod = 0.0f;
            node->m_visible = false;
        }
        break;
    case kAnimBlink:
        if (v.x != 0.0f)
            node->m_blinkPeriod = a->m_seconds;
        break;
    case kAnimToggle:
        if (v.x != 0.0f) {
            node->m_blinkPeriod = 0.0f;
            node->m_visible = !node->m_visible;
        }
        break;
    case kAnimTint:
        node->m_tint = opaqueColour(v);
        break;
    case kAnimPlaySound:
    case kAnimLoopSound:
    case kAnimStopSound:
        if (v.x != 0.0f) {
            soundAction(node, a->m_kind == kAnimPlaySound ? SoundAction::Play
                            : a->m_kind == kAnimLoopSound ? SoundAction::PlayLooping : SoundAction::Stop);
            // Marked even when no sound or hook was found, so a missing sound is not looked up
            // again each frame.
            markForRemoval(state, a);
        }
        break;
    case kAnimFrame:
        if (visible)
            node->m_frame = static_cast<int>(v.x);
        break;
    case kAnimPicture:
        if (v.x != 0.0f) {
            // For this kind the argument carries a pointer to text instead of a number.
            node->SetImage(reinterpret_cast<const char*>(a->m_argument), GetPackagePassword());
            markForRemoval(state, a);
        }
        break;
    default:
        break;
    }
}

void apply3D(CNode3D* node, CNodeAnimation* a, const Vec3& v, PlayState& state)
{
    // Unlike image nodes, model nodes take new values while hidden. Kinds without a case below,
    // such as sound, blink, frame and picture, do nothing here.
    if (applyCommon(node, a, v, state))
        return;
    switch (a->m_kind) {
    case kAnimMove:
    case kAnimCurve:
        node->SetPosition(v.x, v.y, v.z);
        break;
    case kAnimScale:
        node->SetScale(v.x, v.y, v.z);
        break;
    case kAnimOpacity:
        node->SetOpacity(v.x);
        break;
    case kAnimSpin:
        node->SetRotation(v.x, v.y, v.z);
        break;
    case kAnimShow:
        if (v.x != 0.0f)
            node->Show(true);
        break;
    case kAnimHide:
        if (v.x != 0.0f) {
            node->m_blinkPeriod = 0.0f;
            node->Show(false);
        }
        break;
    case kAnimToggle:
        if (v.x != 0.0f) {
            node->m_blinkPeriod = 0.0f;
            node->Show(!node->IsVisible());
        }
        break;
    case kAnimTint: {
        // Starts from the default look, so a tint sets every other field of the material look to
        // its default as well.
        MaterialLook look;
        look.lighting = true;
        look.specular = opaqueColour(v);
        node->SetMaterialLook(look);
        break;
    }
    default:
        break;
    }
}

/// The walk shared by both node types; returns what it decided. Blocking animations that are
/// still running stop the walk; ended ones are collected for removal.
template <typename Node, typename Apply>
PlayState walk(Node* node, int onlyIndex, int peekOffset, RemovalList& removal, Apply apply)
{
    PlayState state;
    state.removal = &removal;
    auto& list = node->animations();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An index of -1 plays the whole list. With a single index, allEnded speaks for that
        // animation alone.
        if (onlyIndex != -1 && static_cast<int>(i) != onlyIndex)
            continue;
        CNodeAnimation* a = list[i];
        // Checked before stepping, so an animation that ends during its step still has its last
        // value applied, and the next walk collects it.
        if (a->hasEnded()) {
            markForRemoval(state, a);
            continue;
        }
        // An offset of -1 advances the animation; any other value goes to Peek instead.
        if (peekOffset == -1)
            a->Step();
        else
            a->Peek(peekOffset);
        // Must come before apply, because a destroy animation sets the flag back to true there.
        state.allEnded = false;
        apply(node, a, a->m_current, state);
        // Animations behind a blocking one are not stepped or applied in this walk, which is how a
        // list plays in sequence.
        if (a->m_blocking)
            break;
    }
    return state;
}

template <typename Node>
void removeListed(Node* node, const RemovalList& removal)
{
    removal.forEach([node](CNodeAnimation* a) { node->RemoveAnimation(a); });
}

template <typename Node>
void dropFromTransients(std::vector<Node*>& list, Node* node)
{
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

// The argument only selects the overload by its type, which lets play find the right list for
// either node.
std::vector<CNode2D*>& transientsOf(CNode2D*) { return transientImageNodes(); }
std::vector<CNode3D*>& transientsOf(CNode3D*) { return transientModelNodes(); }

/// PlayAnimations for either node type, with apply doing what each value means to it.
template <typename Node, typename Apply>
bool play(Node* node, int onlyIndex, int peekOffset, int keepNode, Apply apply)
{
    if (node == nullptr)
        return true;
    RemovalList removal;
    const PlayState state = walk(node, onlyIndex, peekOffset, removal, apply);
    // Done before the node may be deleted, since it calls into the node.
    removeListed(node, removal);
    if (state.allEnded && keepNode == 0) {
        // With nothing left to play, the node's frame function is dropped too, unless the caller
        // asked to keep the node.
        node->m_frameFunction = nullptr;
        if (state.destroy) {
            node->RemoveAnimation(nullptr);
            // Taken off the list before the delete, or destroyTransientNodes would delete the node
            // a second time.
            dropFromTransients(transientsOf(node), node);
            delete node;
        }
    }
    return true;
}

} // namespace

// The node may be gone when this returns, and the result is true either way. A caller that needs
// the node afterwards passes a nonzero keepNode.
bool PlayAnimations(CNode2D* node, int onlyIndex, int peekOffset, int keepNode)
{
    return play(node, onlyIndex, peekOffset, keepNode, apply2D);
}

bool PlayAnimations(CNode3D* node, int onlyIndex, int peekOffset, int keepNode)
{
    return play(node, onlyIndex, peekOffset, keepNode, apply3D);
}
