// Node animations: path building at creation, stepping one point (or one clock interval) per play.
#include "graphics/CNodeAnimation.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kMaxPathPoints = 1u << 20;   // guards the builders against absurd durations
constexpr float kRadiansPerDegree = 6.283184f / 360.0f;

Vec3 vectorOrZero(const void* p) { return p ? *static_cast<const Vec3*>(p) : Vec3{}; }

/// Signed distance of two wrapping tick counts, so a wrap of the 32-bit count changes nothing.
bool tickBefore(std::uint32_t now, std::uint32_t deadline)
{
    // The unsigned difference is read as signed: at tick 5 a deadline of 0xFFFFFFF0 gives 21, so
    // it has passed. The test holds while the two are less than 2^31 ms apart, about 24 days.
    return static_cast<std::int32_t>(now - deadline) < 0;
}

/// Which kinds take the three-point clock path (kinds 1 to 28, index 0 unused).
constexpr bool kTimerKinds[29] = {
    false,
    false, false, false, false, false, false, false, false,   // 1-8: paths
    true,  true,  true,  true,  true,                         // 9-13: delay, show, hide, blink, toggle
    false,                                                    // 14: tint
    true,  true,  true,  true,                                // 15-18: sounds, destroy
    false,                                                    // 19: curve
    true,  true,  true,                                       // 20-22: call, wait while, frame function
    false,                                                    // 23: frame
    true,  true,  true,                                       // 24-26: picture, 25, remove animation
    false,                                                    // 27: shake
    true,                                                     // 28
};
static_assert(sizeof(kTimerKinds) == 29);

bool isTimerKind(int kind) { return kind >= 1 && kind <= 28 && kTimerKinds[kind]; }

/// Timer kinds that block whatever the caller passed (24, 25 and 26 keep the caller's flag).
bool alwaysBlocks(int kind)
{
    return isTimerKind(kind) && kind != kAnimPicture && kind != kAnimNoEffect25 && kind != kAnimRemoveAnimation;
}

int frameRate() { return CVideoDevice::get().getFrameRate(); }

/// Whole frames in a duration: the single-precision seconds times the rate, worked out in double
/// precision, so 0.08 s at 25 frames per second gives 1 (the float product would round to 2).
int wholeFrames(float seconds) { return static_cast<int>(static_cast<double>(frameRate()) * static_cast<double>(seconds)); }

} // namespace

// Builds the whole path up front, so Step and Peek merely read points. The kind decides what from
// and to really are: vectors, a point array with its count, a function with its argument, or a
// plain value.
CNodeAnimation::CNodeAnimation(int kind, const void* from, const void* to, float seconds,
                               bool blocking, bool returns, bool loop, int direction)
    : m_loop(loop), m_return(returns), m_direction(direction < 0 ? -1 : 1), m_blocking(blocking),
      m_kind(kind), m_from(from), m_to(to), m_seconds(seconds)
{
    if (alwaysBlocks(kind))
        m_blocking = true;
    switch (kind) {
    case kAnimMove:
    case kAnimScale:
    case kAnimFrame:
        buildLinear(vectorOrZero(from), vectorOrZero(to), seconds);
        break;
    case kAnimOpacity:
        buildPerAxis({vectorOrZero(from).x, 0, 0}, {vectorOrZero(to).x, 0, 0}, seconds);
        break;
    case kAnimSpin:
    case kAnimTint:
        buildPerAxis(vectorOrZero(from), vectorOrZero(to), seconds);
        break;
    case kAnimPointList:
        // For this kind and the curve, to carries the number of points itself, not an address.
        // Point list, swing and shake are then stored as kAnimMove, as they differ from it just in
        // how the path is built.
        buildPointList(static_cast<const Vec3*>(from), static_cast<int>(reinterpret_cast<std::intptr_t>(to)), seconds);
        m_kind = kAnimMove;
        break;
    case kAnimSwing:
        buildSwing(vectorOrZero(from), vectorOrZero(to), seconds);
        m_kind = kAnimMove;
        break;
    case kAnimCurve:
        buildCurve(static_cast<const Vec3*>(from), static_cast<int>(reinterpret_cast<std::intptr_t>(to)), seconds);
        break;
    case kAnimShake:
        buildShake(vectorOrZero(from), vectorOrZero(to), seconds);
        m_kind = kAnimMove;
        break;
    case kAnimTurnPath:
        buildTurnPath(vectorOrZero(from), vectorOrZero(to), seconds);
        break;
    default:
        if (isTimerKind(kind))
            buildTimer(seconds);
        break;
    }
    if (kind == kAnimCall || kind == kAnimFrameFunction) {
        m_function = from;
        m_argument = reinterpret_cast<std::intptr_t>(to);
    } else if (kind == kAnimWaitWhile) {
        m_predicate = reinterpret_cast<Predicate>(const_cast<void*>(from));
        m_argument = reinterpret_cast<std::intptr_t>(to);
    } else if (kind == kAnimPicture || kind == kAnimNoEffect25 || kind == kAnimRemoveAnimation) {
        m_argument = reinterpret_cast<std::intptr_t>(from);
    }
    if (kind == kAnimPicture || kind == kAnimNoEffect25) {
        m_from = nullptr;
        m_to = nullptr;
    }
    // The backward walk is the forward walk over the mirrored path.
    if (m_direction < 0 && m_path.size() > 1) {
        // Needs the finished path, so it comes after the builder. The current point may still be
        // the old first one and is set again.
        std::reverse(m_path.begin(), m_path.end());
        m_current = m_path.front();
    }
}

// Whole points J = trunc(rate x seconds); J - 1 points from F, the last replaced by T. The sum
// is kept in single precision on purpose: the point count near the end follows from it.
void CNodeAnimation::buildLinear(const Vec3& from, const Vec3& to, float seconds)
{
    m_path.clear();
    const Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float m = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    if (!(m > 0.0f))
        return;
    const int j = wholeFrames(seconds);
    // From 0 to 10 in 5 frames the step is 2 and the points are 0, 2, 4, 6; the loop ends when the
    // sum reaches 10 - 2 = 8, and the last point becomes 10. The longest axis sets the step, and
    // the others move in proportion.
    const float step = m / static_cast<float>(j);
    const float parts = m / step;
    const Vec3 increment{d.x / parts, d.y / parts, d.z / parts};
    m_offset = from;
    m_startPoint = from;
    if (m - step > 0.0f) {
        Vec3 p = from;
        float sum = 0.0f;
        do {
            m_path.push_back(p);
            sum += step;
            p.x += increment.x;
            p.y += increment.y;
            p.z += increment.z;
        } while (sum < m - step && m_path.size() < kMaxPathPoints);
        m_path.back() = to;
    }
    startWalk(seconds);
    // One frame or none makes no points: with j = 1 the step equals the whole distance, with j = 0
    // it is infinite, and both fail the test above.
    if (m_path.empty()) {
        m_current = to;
        m_msPerPoint = static_cast<std::uint32_t>(seconds * 1000.0f);
    }
}

// Each axis walks at its own step and arrives on its own; the path ends once all have arrived.
void CNodeAnimation::buildPerAxis(const Vec3& from, const Vec3& to, float seconds)
{
    m_path.clear();
    const float j = static_cast<float>(wholeFrames(seconds));
    const float f[3] = {from.x, from.y, from.z};
    const float t[3] = {to.x, to.y, to.z};
    float step[3], increment[3], progress[3], limit[3], p[3];
    for (int k = 0; k < 3; ++k) {
        const float d = t[k] - f[k];
        // An axis that does not move has a step of 0 and an increment of 0 / 0, but its limit is 0
        // too, so it counts as arrived from the start and the increment is never added.
        step[k] = std::fabs(d) / j;
        increment[k] = d / (std::fabs(d) / step[k]);
        progress[k] = 0.0f;
        limit[k] = std::fabs(d) - step[k];
        p[k] = f[k];
    }
    bool allArrived = false;
    // From 0 to 10 in 5 frames: step 2, limit 8, points 0, 2, 4, 6 and then 10, one more than
    // buildLinear gives. The first round writes a point in any case, so back() below is valid.
    while (!allArrived && m_path.size() < kMaxPathPoints) {
        float point[3];
        allArrived = true;
        for (int k = 0; k < 3; ++k) {
            if (progress[k] < limit[k]) {
                point[k] = p[k];
                p[k] += increment[k];
                allArrived = false;
            } else {
                point[k] = t[k];
            }
        }
        m_path.push_back({point[0], point[1], point[2]});
        for (int k = 0; k < 3; ++k)
            progress[k] += step[k];
    }
    m_path.back() = to;
    startWalk(seconds);
}

// Three points stepped by the clock: 0 at once, 0 after s seconds, 1 after 2 s.
void CNodeAnimation::buildTimer(float seconds)
{
    m_path.clear();
    m_path.push_back({});
    m_timed = true;
    // The first deadline is now, so the first Step passes at once. With 0.5 s the three points
    // fall due at 0, 500 and 1000 ms.
    m_nextTickMs = CClock::tickCountMs();
    m_msPerPoint = static_cast<std::uint32_t>(seconds * 1000.0f);
    m_cursor = 0;
    m_path.push_back({});
    m_path.push_back({1, 1, 1});
}

void CNodeAnimation::buildPointList(const Vec3* points, int count, float seconds)
{
    m_path.clear();
    if (points == nullptr || count < 1)
        return;
    m_path.assign(points, points + count);
    startWalk(seconds);
}

void CNodeAnimation::buildSwing(const Vec3& from, const Vec3& to, float seconds)
{
    m_path.clear();
    const float rs = static_cast<float>(frameRate()) * seconds;
    const int n = wholeFrames(seconds);
    if (n < 1)
        return;
    const float f[3] = {from.x, from.y, from.z};
    const float t[3] = {to.x, to.y, to.z};
    float p[3], rate[3];
    for (int k = 0; k < 3; ++k) {
        const float d = std::fabs(t[k] - f[k]);
        // The walk starts midway and covers 2d: half to from, across to the other end, and half
        // back. Eight frames are left out of the division, making room for the holds. With rate x
        // seconds = 28 and ends 0 and 10, the step is 20 / 20 = 1. From is taken as the lower end
        // on each axis.
        p[k] = f[k] + d / 2.0f;
        rate[k] = (2.0f * d) / (rs - 8.0f);
    }
    int towards = -1;   // -1 towards from, +1 towards to
    int hold = 0;
    for (int i = 0; i < n; ++i) {
        m_path.push_back({p[0], p[1], p[2]});
        if (hold > 0) {
            --hold;
            continue;
        }
        bool reached = true;
        for (int k = 0; k < 3; ++k) {
            p[k] += towards * rate[k];
            if (towards < 0 ? p[k] > f[k] : p[k] < t[k])
                reached = false;
        }
        if (reached) {
            for (int k = 0; k < 3; ++k)
                p[k] = towards < 0 ? f[k] : t[k];
            // The end point is written three times: twice while the hold counts down, and once
            // more in the round that moves away again.
            hold = 2;
            towards = -towards;
        }
    }
    m_path.push_back({f[0] + std::fabs(t[0] - f[0]) / 2.0f, f[1] + std::fabs(t[1] - f[1]) / 2.0f,
                      f[2] + std::fabs(t[2] - f[2]) / 2.0f});
    startWalk(seconds);
}

// Bezier curve over the control points, sampled evenly in its parameter, both ends included.
void CNodeAnimation::buildCurve(const Vec3* points, int count, float seconds)
{
    m_path.clear();
    if (points == nullptr || count < 1)
        return;
    // At least one step, so the curve has two points or more: 25 steps make 26 points, and
    // startWalk divides the time by 26.
    const int steps = std::max(1, wholeFrames(seconds));
    const int degree = count - 1;
    for (int s = 0; s <= steps; ++s) {
        const double u = static_cast<double>(s) / steps;
        Vec3 p;
        double binomial = 1.0;
        for (int i = 0; i <= degree; ++i) {
            // pow(0, 0) is 1, so u = 0 gives the first control point and u = 1 the last. The
            // binomials are carried along rather than recomputed: for four points 1, 3, 3, 1.
            const double w = binomial * std::pow(u, i) * std::pow(1.0 - u, degree - i);
            p.x += static_cast<float>(w * points[i].x);
            p.y += static_cast<float>(w * points[i].y);
            p.z += static_cast<float>(w * points[i].z);
            binomial = binomial * (degree - i) / (i + 1);
        }
        m_path.push_back(p);
    }
    startWalk(seconds);
}

void CNodeAnimation::buildShake(const Vec3& centre, const Vec3& amplitude, float seconds)
{
    m_path.clear();
    const int n = wholeFrames(seconds);
    float ax = amplitude.x, ay = amplitude.y;
    const float theta0 = static_cast<float>(random(360));
    float w = 90.0f;
    // The radius of point i is the amplitude divided by i factorial: from 12 it goes 12, 12, 6, 2,
    // 0.5, so the shake dies away within a few frames. The second point lies opposite the first;
    // later angles are drawn around the first with a spread that is halved each time.
    for (int i = 0; i < n; ++i) {
        float theta = theta0;
        if (i == 1) {
            theta = theta0 + 180.0f;
        } else if (i >= 2) {
            theta = theta0 + w - randomReal(2.0f * w, 100);
            w /= 2.0f;
        }
        theta = std::fmod(theta, 360.0f);
        if (theta < 0.0f)
            theta += 360.0f;
        const float a = theta * kRadiansPerDegree;
        m_path.push_back({centre.x + std::cos(a) * ax, centre.y + std::sin(a) * ay, centre.z});
        ax *= 1.0f / static_cast<float>(i + 1);
        ay *= 1.0f / static_cast<float>(i + 1);
    }
    startWalk(seconds);
}

// Angles from `from` to `to` brought into 0..360 and stored as radians, linearly per axis.
void CNodeAnimation::buildTurnPath(const Vec3& from, const Vec3& to, float seconds)
{
    // fmod keeps the sign, hence the correction: -90 becomes 270, and 450 becomes 90. The path is
    // linear afterwards, so 350 to 10 runs back through 180.
    auto wrap = [](float degrees) {
        float r = std::fmod(degrees, 360.0f);
        return r < 0.0f ? r + 360.0f : r;
    };
    buildLinear({wrap(from.x), wrap(from.y), wrap(from.z)}, {wrap(to.x), wrap(to.y), wrap(to.z)}, seconds);
    for (Vec3& p : m_path)
        p = {p.x * kRadiansPerDegree, p.y * kRadiansPerDegree, p.z * kRadiansPerDegree};
    // buildLinear stored these in degrees while the path is now in radians; zeros keep produce
    // from mixing the two. The current point is likewise taken anew.
    m_offset = {};
    m_startPoint = {};
    if (!m_path.empty())
        m_current = m_path.front();
}

void CNodeAnimation::startWalk(float seconds)
{
    m_cursor = 0;
    if (!m_path.empty()) {
        m_current = m_path.front();
        // Whole milliseconds, cut off: 1 s over 24 points gives 41. The check for an empty path
        // also prevents a division by zero. Step waits for the deadline just when m_timed is set;
        // other paths advance one point per call.
        m_msPerPoint = static_cast<std::uint32_t>(seconds * 1000.0f) / static_cast<std::uint32_t>(m_path.size());
    }
    m_nextTickMs = CClock::tickCountMs();
}

Vec3 CNodeAnimation::produce(std::size_t position) const
{
    Vec3 v = m_path[position];
    // Turns the point about the start point in the x-y plane; the shift below then moves the start
    // to m_offset. With start (10, 0), angle 90 and offset (15, 0), the point (20, 0) becomes (10,
    // 10) and then (15, 10).
    if (m_pathAngle != 0.0f) {
        const float a = m_pathAngle * kRadiansPerDegree;
        const float dx = v.x - m_startPoint.x, dy = v.y - m_startPoint.y;
        v.x = m_startPoint.x + dx * std::cos(a) - dy * std::sin(a);
        v.y = m_startPoint.y + dx * std::sin(a) + dy * std::cos(a);
    }
    v.x += m_offset.x - m_startPoint.x;
    v.y += m_offset.y - m_startPoint.y;
    v.z += m_offset.z - m_startPoint.z;
    return v;
}

void CNodeAnimation::restart()
{
    m_cursor = 0;
    m_index = 0;
}

Vec3 CNodeAnimation::Step()
{
    const std::uint32_t now = CClock::tickCountMs();
    if (m_timed && tickBefore(now, m_nextTickMs))
        return m_current;
    // Paths of one point or none end here, and they must: with m_loop set, restarting such a path
    // would call Step again without end.
    if (m_path.size() <= 1) {
        m_cursor = m_path.size();
        m_index = 0;
        m_current = m_path.empty() ? Vec3{1, 1, 1} : m_path.front();
        return m_current;
    }
    if (m_cursor == 0)
        m_index = 0;
    if (m_cursor < m_path.size()) {
        if (m_pathAngle != 0.0f)
            m_pathAngle = std::fmod(m_pathAngle, 360.0f);
        m_current = produce(m_cursor);
        ++m_cursor;
        ++m_index;
    }
    if (m_cursor >= m_path.size()) {
        // The restart returns a point in the same call, so the last one is passed over: A, B, C
        // plays A, B, A, B. With m_return the path is reversed first and C comes through: A, B, C,
        // B, A, B.
        if (m_loop) {
            if (m_return)
                std::reverse(m_path.begin(), m_path.end());
            restart();
            return Step();
        }
        // A single trip back. The inner Step takes one point of two or more, so it cannot get back
        // here before the flag is cleared, and the deadline that let this call through does not
        // hold it up.
        if (m_return) {
            std::reverse(m_path.begin(), m_path.end());
            restart();
            Step();
            m_return = false;
            return m_current;
        }
        if (m_repeats > 0) {
            restart();
            Step();
            --m_repeats;
            return m_current;
        }
    }
    m_nextTickMs = now + m_msPerPoint;
    return m_current;
}

Vec3 CNodeAnimation::Peek(int n)
{
    if (m_path.empty()) {
        m_peek = m_current;
        return m_peek;
    }
    const auto size = static_cast<long long>(m_path.size());
    // m_index counts the points taken since the last restart, so Peek(0) is the next point to be
    // played. The path wraps both ways: index 1, n = -3 and 5 points give -2, then 3. The signed
    // wide type keeps the negative sum intact.
    long long position = (static_cast<long long>(m_index) + n) % size;
    if (position < 0)
        position += size;
    m_peek = produce(static_cast<std::size_t>(position));
    return m_peek;
}

CNodeAnimation* CreateAnimation(int kind, const void* from, const void* to, float seconds,
                                bool blocking, bool returns, bool loop, int direction)
{
    // The caller owns the result until it is added to a node, whose RemoveAnimation destroys it.
    return new CNodeAnimation(kind, from, to, seconds, blocking, returns, loop, direction);
}

CNodeAnimation* CreateAnimation(int kind, float a, float b, float seconds, bool blocking,
                                bool returns, bool loop)
{
    const Vec3 from{a, a, a}, to{b, b, b};
    CNodeAnimation* animation = CreateAnimation(kind, &from, &to, seconds, blocking, returns, loop, 1);
    animation->m_from = nullptr;   // the vectors were this call's own
    animation->m_to = nullptr;
    return animation;
}

CNodeAnimation* CreateAnimation(int kind, float seconds)
{
    return CreateAnimation(kind, nullptr, nullptr, seconds, false, false, false, 1);
}

CNodeAnimation* CreateAnimation(int kind)
{
    // Zero seconds makes the deadlines of a timer kind fall due at once, so three Steps in a row
    // give 0, 0 and 1.
    return CreateAnimation(kind, nullptr, nullptr, 0.0f, false, false, false, 1);
}

CNodeAnimation* CreateAnimation(int kind, const void* function, float seconds, bool blocking,
                                bool returns, bool loop)
{
    // The function travels in from, and the null to becomes an argument of 0.
    return CreateAnimation(kind, function, nullptr, seconds, blocking, returns, loop, 1);
}
