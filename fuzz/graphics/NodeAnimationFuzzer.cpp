// Animation paths from arbitrary kinds, vectors, durations and flags, played to their end.
#include "engine/CClock.h"
#include "graphics/CNodeAnimation.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    struct Input {
        std::uint8_t kind, flags;
        float from[3], to[3], seconds;
        std::int16_t repeats;
    } in{};
    if (size < sizeof in)
        return 0;
    std::memcpy(&in, data, sizeof in);
    CClock::setManual(true);
    const int kind = in.kind % 30;
    if (kind == kAnimPointList || kind == kAnimCurve || (kind >= kAnimCall && kind <= kAnimFrameFunction)
        || kind == kAnimPicture || kind == kAnimRemoveAnimation)
        return 0;   // these take pointers, not vectors
    // Durations beyond an hour are clamped: a path holds frame rate x seconds points.
    float seconds = in.seconds;
    if (!(seconds > -3600.0f && seconds < 3600.0f))
        seconds = 1.0f;
    const Vec3 from{in.from[0], in.from[1], in.from[2]}, to{in.to[0], in.to[1], in.to[2]};
    CNodeAnimation a(kind, &from, &to, seconds, in.flags & 1, in.flags & 2, false, (in.flags & 4) ? -1 : 1);
    a.m_repeats = in.repeats % 4;
    a.m_pathAngle = (in.flags & 8) ? 33.0f : 0.0f;
    for (std::size_t i = 0; i < a.path().size() * 3 + 8 && !a.hasEnded(); ++i) {
        a.Step();
        a.Peek(static_cast<int>(i) - 3);
        CClock::advanceMs(40);
    }
    return 0;
}
