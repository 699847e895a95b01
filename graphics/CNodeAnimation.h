// Node animations: precomputed value paths with a kind that says what each value does to a node.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <cstdint>
#include <vector>

class CNode2D;
class CNode3D;

/// What an animation's values mean. Kinds 2, 3 and 27 become Move once their path is built.
enum AnimationKind : std::int32_t {
    kAnimMove = 1,
    kAnimPointList = 2,
    kAnimSwing = 3,
    kAnimNone = 4,
    kAnimTurnPath = 5,
    kAnimScale = 6,
    kAnimOpacity = 7,
    kAnimSpin = 8,
    kAnimDelay = 9,
    kAnimShow = 10,
    kAnimHide = 11,
    kAnimBlink = 12,
    kAnimToggle = 13,
    kAnimTint = 14,
    kAnimPlaySound = 15,
    kAnimLoopSound = 16,
    kAnimStopSound = 17,
    kAnimDestroy = 18,
    kAnimCurve = 19,
    kAnimCall = 20,
    kAnimWaitWhile = 21,
    kAnimFrameFunction = 22,
    kAnimFrame = 23,
    kAnimPicture = 24,
    kAnimNoEffect25 = 25,
    kAnimRemoveAnimation = 26,
    kAnimShake = 27,
    kAnimNoEffect28 = 28,
};

class CNodeAnimation {
public:
    using CallFunction = void (*)(std::intptr_t argument);
    using Predicate = bool (*)(std::intptr_t argument);

    /// Builds the animation and its path (see CreateAnimation); direction < 0 walks backwards.
    CNodeAnimation(int kind, const void* from, const void* to, float seconds, bool blocking,
                   bool returns, bool loop, int direction);

    /// Advances one point (timed kinds by the clock) and returns the value produced.
    Vec3 Step();
    /// The point n places after the current index, wrapping around the path; the cursor stays.
    Vec3 Peek(int n);

    bool hasEnded() const { return m_cursor >= m_path.size(); }
    const std::vector<Vec3>& path() const { return m_path; }

    // Plain fields (defaults as constructed); the player and the game read and write them.
    bool m_loop = false;
    bool m_return = false;
    float m_pathAngle = 0.0f;              // degrees; turns each produced point about the start
    Vec3 m_offset;
    bool m_timed = false;
    std::int32_t m_direction = 1;
    std::int32_t m_repeats = 0;
    bool m_blocking = false;
    std::int32_t m_kind = 0;
    const void* m_from = nullptr;
    const void* m_to = nullptr;
    float m_seconds = 0.0f;
    const void* m_function = nullptr;      // kinds 20 (CallFunction) and 22 (a node's frame function)
    Predicate m_predicate = nullptr;       // kind 21
    std::intptr_t m_argument = 0;          // kinds 20, 21, 24 (a locator), 26 (an index)
    Vec3 m_current;
    Vec3 m_peek;
    Vec3 m_startPoint;
    std::int32_t m_index = 0;
    std::uint32_t m_nextTickMs = 0;
    std::uint32_t m_msPerPoint = 0;

private:
    void buildLinear(const Vec3& from, const Vec3& to, float seconds);
    void buildPerAxis(const Vec3& from, const Vec3& to, float seconds);
    void buildTimer(float seconds);
    void buildPointList(const Vec3* points, int count, float seconds);
    void buildSwing(const Vec3& from, const Vec3& to, float seconds);
    void buildCurve(const Vec3* points, int count, float seconds);
    void buildShake(const Vec3& centre, const Vec3& amplitude, float seconds);
    void buildTurnPath(const Vec3& from, const Vec3& to, float seconds);
    /// The cursor on the first point, the duration spread evenly over the points, the first
    /// interval starting now.
    void startWalk(float seconds);
    Vec3 produce(std::size_t position) const;
    void restart();

    std::vector<Vec3> m_path;
    std::size_t m_cursor = 0;   // index into m_path in walking order; size() = ended
};

/// A new animation. Path kinds take from and to as Vec3 pointers (null counts as zero); kinds 2
/// and 19 take an array of Vec3 and its count (cast to a pointer); 20 and 22 a function and an
/// argument; 21 a predicate and an argument; 24, 25 and 26 an argument in from.
CNodeAnimation* CreateAnimation(int kind, const void* from, const void* to, float seconds,
                                bool blocking, bool returns, bool loop, int direction);
/// The game's short forms (direction +1): from = (a, a, a), to = (b, b, b).
CNodeAnimation* CreateAnimation(int kind, float a, float b, float seconds, bool blocking,
                                bool returns, bool loop);
CNodeAnimation* CreateAnimation(int kind, float seconds);
CNodeAnimation* CreateAnimation(int kind);
/// from = the function, no second argument.
CNodeAnimation* CreateAnimation(int kind, const void* function, float seconds, bool blocking,
                                bool returns, bool loop);

/// Plays the node's animations once (onlyIndex -1: all; peekOffset -1: advance) and applies
/// their values. With keepNode 0 a node whose animations have all ended loses its frame
/// function, and a fired destroy animation destroys it (the caller must not use it again).
bool PlayAnimations(CNode2D* node, int onlyIndex, int peekOffset, int keepNode);
bool PlayAnimations(CNode3D* node, int onlyIndex, int peekOffset, int keepNode);
