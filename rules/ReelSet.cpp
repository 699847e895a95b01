// The reel model and its motion thread.
#include "rules/ReelSet.h"

#include "engine/CClock.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

/// stop brought into 0..length-1, counting backwards from the end for a negative stop. A stop
/// within a turn either way, as most are, is wrapped without a division and without a branch on
/// the stop, which the searches cannot foresee; any other takes one division.
int wrapStop(int stop, int length)
{
    // Widening to 64 bits keeps the doubled length below from overflowing. The length must be
    // above 0, or the remainder in the slow path would divide by zero; callers check this first.
    const std::int64_t wide = stop;
    if (wide < -length || wide >= 2 * std::int64_t{ length }) {
        // The remainder takes the sign of stop, so a negative one gets one length added: stop -33
        // on 20 stops leaves -13, which becomes 7.
        const int rest = stop % length;
        return rest + ((rest >> 31) & length);
    }
    stop += (stop >> 31) & length;   // a negative stop's sign bits select the length
    // The comparison becomes a mask of all ones or zero, so length is taken off only when stop has
    // reached it: 23 on 20 stops becomes 3, while 19 stays.
    return stop - (length & -static_cast<int>(stop >= length));
}

} // namespace

// The reels are created in one go and the vector never grows afterwards, as a Reel holds an atomic
// and cannot be moved. The thread starts last, when the members and the tick timer it uses are
// ready.
ReelSet::ReelSet(int count, ReelThread thread)
    : m_count(count > 0 ? count : 0)
    , m_threaded(thread == ReelThread::Run)
    , m_instant(thread == ReelThread::Instant)
    , m_reels(static_cast<std::size_t>(m_count))
    , m_destinations(static_cast<std::size_t>(m_count), 0)
{
    m_tickTimer.start(m_tickInterval);
    if (m_threaded)
        m_thread = std::jthread([this](std::stop_token stop) { threadLoop(stop); });
}

// The stop request also ends a wait in waitForTick, which is given the stop token, so the join
// need not sit out the tick interval.
ReelSet::~ReelSet()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

// The two values work separately: the rate sets how many ticks a motion is cut into, the interval
// how far apart ticks come. A one-second motion at 40 ticks per second with a 0.05 s interval
// plays for about two seconds. Records already queued keep their tick count.
void ReelSet::setTickRate(float ticksPerSecond, float tickIntervalSeconds)
{
    QueueLock lock(*this);
    m_ticksPerSecond = ticksPerSecond;
    m_tickInterval = tickIntervalSeconds;
    updateBounces();
}

// A negative reel reaches every reel, and one past the end reaches none. It takes no lock itself,
// so callers that change data shared with the motion thread lock first.
template <typename F>
void ReelSet::forEachInRange(int reel, F&& f)
{
    if (reel < 0) {
        for (Reel& r : m_reels) f(r);
    } else if (inRange(reel)) {
        f(m_reels[static_cast<std::size_t>(reel)]);
    }
}

// The old codes are replaced by zeros, so the length has to be set before setStrip fills in the
// codes. The position is left as it is.
void ReelSet::setStripLength(int reel, int length)
{
    if (!inRange(reel))
        return;
    QueueLock lock(*this);
    Reel& r = m_reels[static_cast<std::size_t>(reel)];
    r.length = length > 0 ? length : 1;
    r.strip.assign(static_cast<std::size_t>(r.length), 0);
    ++m_stripVersion;
}

// Copies as many codes as the reel's length, so codes must hold at least that many.
void ReelSet::setStrip(int reel, const int* codes)
{
    if (!inRange(reel) || !codes)
        return;
    Reel& r = m_reels[static_cast<std::size_t>(reel)];
    r.strip.assign(codes, codes + r.length);
    ++m_stripVersion;
}

// A reel without a strip takes the stop unwrapped. Queued motions are not cancelled: a running one
// goes on adding its deltas from the new position and still ends on its recorded target.
void ReelSet::setPosition(int reel, int stop)
{
    if (!inRange(reel))
        return;
    Reel& r = m_reels[static_cast<std::size_t>(reel)];
    if (r.length > 0)
        stop = wrapStop(stop, r.length);
    r.position.store(static_cast<float>(stop), std::memory_order_release);
}

void ReelSet::setPositions(const int* stops)
{
    for (int reel = 0; reel < m_count; ++reel)
        setPosition(reel, stops[reel]);
}

// With several motions queued this is the end of the current one, not of the last.
int ReelSet::destinationStop(int reel)
{
    if (!inRange(reel))
        return 0;
    QueueLock lock(*this);
    const Reel& r = m_reels[static_cast<std::size_t>(reel)];
    if (r.queued > 0)
        return static_cast<int>(m_instant ? r.firstTarget : r.queue[r.current + kTarget]);
    return static_cast<int>(r.position.load(std::memory_order_acquire));
}

// Each call overwrites the same vector, so a caller comparing two moments must copy the first
// result.
const std::vector<int>& ReelSet::destinationStops()
{
    for (int reel = 0; reel < m_count; ++reel)
        m_destinations[static_cast<std::size_t>(reel)] = destinationStop(reel);
    return m_destinations;
}

// There is one snapshot per reel, and a second save overwrites it. Queued motions and holds are
// not part of it.
void ReelSet::saveState()
{
    for (Reel& r : m_reels) {
        r.savedPosition = r.position.load(std::memory_order_acquire);
        r.savedLength = r.length;
    }
}

void ReelSet::restoreState()
{
    for (Reel& r : m_reels) {
        r.position.store(r.savedPosition, std::memory_order_release);
        r.length = r.savedLength;
    }
}

// Within this class only spinTo heeds the hold; addMotion and addBounce move a held reel too.
void ReelSet::setHeld(int reel, bool held)
{
    forEachInRange(reel, [held](Reel& r) { r.held = held; });
}

// Any queued record counts, so a reel waiting out its spin delay or playing a bounce is moving,
// though isSpinning may be false for it. A reel past the end gives false.
bool ReelSet::isMoving(int reel) const
{
    QueueLock lock(*this);
    for (int i = 0; i < m_count; ++i)
        if ((reel < 0 || reel == i) && m_reels[static_cast<std::size_t>(i)].queued > 0)
            return true;
    return false;
}

// The -1 for an idle reel matches none of the kinds, so callers can compare without checking the
// queue first. The caller holds the queue lock.
float ReelSet::currentKind(const Reel& reel) const
{
    if (reel.queued == 0)
        return -1.0f;
    return m_instant ? reel.firstKind : reel.queue[reel.current + kKind];
}

// The kind is compared before the start timer is read, because an idle reel has no record to read.
// A start timer of 0 means there was no window or it has run out, so a spin within its window is
// not reported yet.
bool ReelSet::isRunningKind(int reel, float kind) const
{
    QueueLock lock(*this);
    for (int i = 0; i < m_count; ++i) {
        const Reel& r = m_reels[static_cast<std::size_t>(i)];
        // An instant reel's motion has no start window.
        if ((reel < 0 || reel == i) && currentKind(r) == kind && (m_instant || r.queue[r.current + kStartTimer] == 0.0f))
            return true;
    }
    return false;
}

bool ReelSet::isSpinning(int reel) const
{
    return isRunningKind(reel, kKindSpin);
}

bool ReelSet::isNudging(int reel) const
{
    return isRunningKind(reel, kKindNudge);
}

// The flag is raised by the first tick of a motion with a start window, not when the motion is
// queued.
bool ReelSet::isStarting(int reel) const
{
    QueueLock lock(*this);
    return inRange(reel) && m_reels[static_cast<std::size_t>(reel)].starting;
}

// The seconds apply to motions queued from now on; a queued record has its own timer already. The
// armed switch is shared by all reels, even when the window is set for one.
void ReelSet::setStartWindow(float seconds, int reel)
{
    if (m_instant) {
        m_startWindowsArmed = true;   // an instant reel's motions start no timers, so no window is read
        return;
    }
    QueueLock lock(*this);
    forEachInRange(reel, [seconds](Reel& r) {
        r.startWindow = seconds;
        r.starting = false;
    });
    m_startWindowsArmed = true;
}

void ReelSet::setSpinDelay(float seconds, int reel)
{
    if (m_instant) {
        m_spinDelaysArmed = true;   // nor any delay
        return;
    }
    QueueLock lock(*this);
    forEachInRange(reel, [seconds](Reel& r) {
        r.spinDelay = seconds;
        r.delayRunning = false;
    });
    m_spinDelaysArmed = true;
}

// An amplitude or duration of 0 turns the automatic bounce off.
void ReelSet::setBounce(float amplitude, float seconds, int reel)
{
    QueueLock lock(*this);
    forEachInRange(reel, [amplitude, seconds](Reel& r) {
        r.bounceAmplitude = amplitude;
        r.bounceSeconds = seconds;
    });
    updateBounces();
}

// Reuses the first free slot and returns its index plus one, leaving 0 to mean no timer in a
// record. Records keep numbers rather than pointers because the vector may reallocate as it grows.
int ReelSet::addTimer(Reel& reel, float seconds)
{
    std::size_t slot = 0;
    while (slot < reel.timers.size() && reel.timers[slot])
        ++slot;
    if (slot == reel.timers.size())
        reel.timers.emplace_back();
    reel.timers[slot].emplace();
    reel.timers[slot]->start(seconds, 0, false);   // created paused; the first tick runs it
    return static_cast<int>(slot) + 1;
}

// Returns null for reference 0 and for a slot already emptied. The pointer holds only until the
// slot is dropped or the vector grows.
DeadlineTimer* ReelSet::timerOf(Reel& reel, float ref)
{
    const auto slot = static_cast<std::size_t>(ref);
    if (slot == 0 || slot > reel.timers.size() || !reel.timers[slot - 1])
        return nullptr;
    return &*reel.timers[slot - 1];
}

// The freed slot may go to another record, so a record that lives on must have its reference set
// to 0 as well.
void ReelSet::dropTimer(Reel& reel, float ref)
{
    const auto slot = static_cast<std::size_t>(ref);
    if (slot > 0 && slot <= reel.timers.size())
        reel.timers[slot - 1].reset();
}

// The returned pointer is good only until the queue is next resized, so a record must be filled in
// before another is begun. The record already counts as queued here, which is why the caller holds
// the lock until it is complete.
float* ReelSet::beginRecord(Reel& reel, int ticks)
{
    if (reel.queued == 0) {
        reel.queue.clear();   // an empty queue simply takes the record
        reel.current = 0;
    }
    const std::size_t offset = reel.queue.size();
    reel.queue.resize(offset + kHeader + static_cast<std::size_t>(ticks));
    ++reel.queued;
    return reel.queue.data() + offset;
}

// Only the first and last targets are kept: the first answers destinationStop, the last is where
// settle puts the reel.
void ReelSet::queueInstant(Reel& reel, float kind, float target)
{
    if (reel.queued++ == 0) {
        reel.firstTarget = target;
        reel.firstKind = kind;
    }
    reel.lastTarget = target;
}

// Steps over the header and deltas: a motion of 20 ticks takes 6 + 20 floats. Finished records
// stay in front of current until the queue runs empty, and only then is the space reclaimed.
// Anything needed from the record must be read before this call.
void ReelSet::popRecord(Reel& reel)
{
    float* record = &reel.queue[reel.current];
    dropTimer(reel, record[kStartTimer]);
    dropTimer(reel, record[kDelayTimer]);
    reel.current += kHeader + static_cast<std::size_t>(record[kTicks]);
    if (--reel.queued == 0) {
        reel.queue.clear();
        reel.current = 0;
    }
}

// Without the length check a reel with no strip would loop forever, as adding or subtracting 0
// changes nothing.
void ReelSet::wrapInto(Reel& reel, float& position) const
{
    const auto length = static_cast<float>(reel.length);
    if (length <= 0.0f)
        return;
    while (position >= length) position -= length;
    while (position < 0.0f) position += length;
}

bool ReelSet::addMotion(int reel, int steps, float speed)
{
    if (!inRange(reel) || steps == 0)
        return false;
    QueueLock lock(*this);
    // The lock is held already and the mutex is not recursive, so from here on only the Locked
    // variants may be called.
    return addMotionLocked(reel, steps, speed);
}

bool ReelSet::addMotionLocked(int reel, int steps, float speed)
{
    Reel& r = m_reels[static_cast<std::size_t>(reel)];
    // One or two stops either way make a nudge, three or more a spin, whatever the caller had in
    // mind.
    const float kind = std::abs(steps) < 3 ? kKindNudge : kKindSpin;
    // The target is measured from the position at this moment, not from the end of motions already
    // queued.
    float target = r.position.load(std::memory_order_acquire) + static_cast<float>(steps);
    wrapInto(r, target);
    if (m_instant) {
        queueInstantMotion(r, kind, target);
        return true;
    }
    // A timer needs both the shared switch and the reel's own seconds. This is settled while
    // queueing, so switching it off later does not touch this record.
    const bool windowed = m_startWindowsArmed && r.startWindow > 0.0f;
    const bool delayed = m_spinDelaysArmed && r.spinDelay > 0.0f;
    if (windowed)
        r.starting = false;
    if (delayed)
        r.delayRunning = false;

    float seconds = speed;
    // Forty steps on a 20-stop strip at -60 are 40 / (60 / 60 * 20) = 2 seconds, which at 20 ticks
    // per second gives 40 ticks of one stop each.
    if (speed < 0.0f)
        seconds = static_cast<float>(std::abs(steps)) / (std::fabs(speed) / 60.0f * static_cast<float>(r.length));
    int ticks = static_cast<int>(seconds * m_ticksPerSecond);
    if (ticks < 1)
        ticks = 1;   // a zero-length move still takes one tick, rather than dividing by zero
    // The record is built in place at the end of the reel's queue.
    float* record = beginRecord(r, ticks);
    // Every tick moves the same distance, with the sign of steps as the direction: -30 steps over
    // 20 ticks are -1.5 a tick.
    std::fill(record + kHeader, record + kHeader + ticks, static_cast<float>(steps) / static_cast<float>(ticks));
    record[kTicks] = static_cast<float>(ticks);
    record[kTicksDone] = 0.0f;
    record[kKind] = kind;
    record[kStartTimer] = windowed ? static_cast<float>(addTimer(r, r.startWindow)) : 0.0f;
    record[kDelayTimer] = delayed ? static_cast<float>(addTimer(r, r.spinDelay)) : 0.0f;
    record[kTarget] = target;

    // The bounce starts from the target, as the reel has not moved yet. Queueing it may reallocate
    // the queue, so record must not be used after this.
    if (r.bounceAmplitude != 0.0f && r.bounceSeconds != 0.0f)
        addBounceLocked(reel, r.bounceAmplitude, r.bounceSeconds, static_cast<int>(target));
    return true;
}

void ReelSet::queueInstantMotion(Reel& reel, float kind, float target)
{
    // No timers, deltas or ticks: only where the motion ends and whether a bounce follows it.
    // (An instant reel's starting and delay-running flags are never raised, as no tick runs.)
    queueInstant(reel, kind, target);
    if (!reel.bounces)
        return;
    // A reel without a strip can have a negative target, as wrapInto leaves it alone; the bounce
    // then starts from the position, as in addBounceLocked.
    const int fromStop = static_cast<int>(target);
    queueInstant(reel, kKindBounce, fromStop >= 0 ? static_cast<float>(fromStop) : reel.position.load(std::memory_order_relaxed));
}

// Applies the same conditions under which addMotionLocked and addBounceLocked queue a bounce, so
// instant and timed reels agree on whether one follows.
void ReelSet::updateBounces()
{
    for (Reel& r : m_reels)
        r.bounces = r.bounceAmplitude != 0.0f && r.bounceSeconds != 0.0f && bounceTicks(r.bounceSeconds) >= 4;
}

bool ReelSet::addBounce(int reel, float amplitude, float seconds, int fromStop)
{
    if (!inRange(reel))
        return false;
    QueueLock lock(*this);
    return addBounceLocked(reel, amplitude, seconds, fromStop);
}

// At 20 ticks per second, 0.5 s gives 10 ticks, cut to 8, which is two wobbles. Under four ticks
// the result is 0 and no bounce is queued.
int ReelSet::bounceTicks(float seconds) const
{
    const int ticks = static_cast<int>(m_ticksPerSecond * seconds);
    return ticks - ticks % 4;
}

bool ReelSet::addBounceLocked(int reel, float amplitude, float seconds, int fromStop)
{
    Reel& r = m_reels[static_cast<std::size_t>(reel)];
    const int ticks = bounceTicks(seconds);
    if (ticks < 4)
        return false;
    // A bounce queued behind a spin needs fromStop, because the position read here is still the
    // one before the spin.
    const float start = fromStop >= 0 ? static_cast<float>(fromStop) : r.position.load(std::memory_order_acquire);
    if (m_instant) {
        queueInstant(r, kKindBounce, start);
        return true;
    }
    float* record = beginRecord(r, ticks);
    record[kTicks] = static_cast<float>(ticks);
    record[kTicksDone] = 0.0f;
    record[kTarget] = start;
    record[kStartTimer] = 0.0f;
    record[kDelayTimer] = 0.0f;
    record[kKind] = kKindBounce;
    // With a positive amplitude each group of four swings out, back, past the stop on the other
    // side and back again: 0.5 gives offsets 0.5, 0, -0.5, 0. The next group swings about 0.235.
    float a = amplitude;
    for (int i = 0; i < ticks; i += 4) {
        float* deltas = record + kHeader + i;
        deltas[0] = a;
        deltas[1] = -std::fabs(a);
        deltas[2] = -std::fabs(a);
        deltas[3] = a;
        a /= 2.125f;
    }
    return true;
}

void ReelSet::addBounceAll(float amplitude, float seconds)
{
    for (int reel = 0; reel < m_count; ++reel)
        addBounce(reel, amplitude, seconds, -1);
}

// The result is a distance without a sign, from minSteps to minSteps + length - 1. On 20 stops,
// from stop 5 back to stop 3 with at least 3 steps, remaining is -1, wrapped to 19, so the reel
// travels 22.
int ReelSet::stepsTo(int targetStop, int reel, int direction, int minSteps) const
{
    const int length = stripLength(reel);
    if (length <= 0)
        return 0;
    // The single stops after the jump of minSteps, walking backwards (or forwards) to the target.
    const int target = wrapStop(targetStop, length);
    const int remaining = direction <= 0 ? stopOf(reel) - minSteps - target : target - stopOf(reel) - minSteps;
    return minSteps + wrapStop(remaining, length);
}

int ReelSet::findSymbol(int value, int mask, int reel, int direction, int minSteps) const
{
    const int length = stripLength(reel);
    if (length <= 0)
        return -1;
    const int dir = direction <= 0 ? -1 : 1;
    // The stop is wrapped before each read, since codeAt takes a negative stop to mean the one on
    // the line.
    int stop = wrapStop(stopOf(reel) + dir * minSteps, length);
    // For a minSteps of 0 or more this looks at each stop once: with 20 stops and 3 steps it tries
    // distances 3 to 22.
    const int limit = length + std::abs(minSteps);
    for (int travelled = minSteps; travelled < limit; ++travelled) {
        if ((codeAt(reel, stop) & mask) == value)
            return travelled;
        stop = wrapStop(stop + dir, length);
    }
    return -1;
}

bool ReelSet::spinTo(int mode, const int* targets, int form, float speed)
{
    if (mode != 0 && mode != 1)
        return false;
    if (m_count > kMaxReels)
        return false;
    if (m_instant && mode == 1 && form == 1)
        return spinInstantlyTo(targets);
    // A step count left at 0 means the reel stays put, as a held one does.
    std::array<int, kMaxReels> steps{};
    if (mode == 1) {
        int minimum = 3;
        for (int reel = 0; reel < m_count; ++reel) {
            if (isHeld(reel))
                continue;
            const int d = form == 1 ? stepsTo(targets[reel], reel, -1, minimum)
                                    : findSymbol(targets[2 * reel], targets[2 * reel + 1], reel, -1, minimum);
            steps[static_cast<std::size_t>(reel)] = -d;
            // A reel travelling 7 stops makes the next unheld one travel at least 9. At a speed in
            // revolutions and with equal strips the longer way takes longer, so the reels come to
            // rest in order.
            minimum = d + 2;
        }
    } else {
        for (int reel = 0; reel < m_count; ++reel) {
            if (isHeld(reel))
                continue;
            // Starting at three stops, a symbol already on the line is found only after a full
            // turn, unless it occurs elsewhere. On a tie the reel goes forward, and with no match
            // either way it stays.
            const int back = findSymbol(targets[2 * reel], targets[2 * reel + 1], reel, -1, 3);
            const int forward = findSymbol(targets[2 * reel], targets[2 * reel + 1], reel, 1, 3);
            if (back >= 0 && (forward < 0 || back < forward))
                steps[static_cast<std::size_t>(reel)] = -back;
            else if (forward >= 0)
                steps[static_cast<std::size_t>(reel)] = forward;
        }
        // Mode 0 reads the speed as seconds whatever its sign, so near and far reels take equally
        // long.
        speed = std::fabs(speed);
    }
    // The check and the queueing share one lock, so either all the chosen reels start or, when any
    // is still moving, none does.
    QueueLock lock(*this);
    for (const Reel& r : m_reels)
        if (r.queued > 0)
            return false;
    for (int reel = 0; reel < m_count; ++reel)
        if (steps[static_cast<std::size_t>(reel)] != 0)
            addMotionLocked(reel, steps[static_cast<std::size_t>(reel)], speed);
    return true;
}

bool ReelSet::spinInstantlyTo(const int* targets)
{
    // Mode 1 takes every unheld reel at least three stops round, so each one that has a strip
    // gets a spin, which ends on its target stop whatever the steps on the way.
    for (const Reel& r : m_reels)
        if (r.queued > 0)
            return false;
    for (int reel = 0; reel < m_count; ++reel) {
        Reel& r = m_reels[static_cast<std::size_t>(reel)];
        if (r.held || r.length <= 0)
            continue;
        // The rules' targets are stops of the strip already; any other is wrapped.
        const int target = targets[reel];
        // The unsigned comparison sends negative targets to wrapStop too.
        const auto stop = static_cast<float>(static_cast<unsigned>(target) < static_cast<unsigned>(r.length) ? target : wrapStop(target, r.length));
        // The queue is known to be empty here, so the count is set outright: the spin, plus one if
        // a bounce follows. The bounce ends where it began, so lastTarget suits both.
        r.queued = 1 + static_cast<int>(r.bounces);
        r.firstTarget = stop;
        r.firstKind = kKindSpin;
        r.lastTarget = stop;
    }
    return true;
}

// Returns true when this tick may go on to move the reel. The timer stays paused until the
// motion's first tick, so a motion queued behind another still gets its full delay.
bool ReelSet::runSpinDelay(Reel& reel, float* record)
{
    DeadlineTimer* delay = timerOf(reel, record[kDelayTimer]);
    if (!delay)
        return true;
    reel.delayRunning = true;
    if (delay->isPaused()) {
        delay->setPaused(false);
        return false;
    }
    if (!delay->expired())
        return false;
    dropTimer(reel, record[kDelayTimer]);
    record[kDelayTimer] = 0.0f;
    reel.delayRunning = false;
    if (!m_chainSkip)
        return true;
    // Skip straight to the end of the spin and any moves queued behind it; a bounce still plays.
    while (reel.queued > 0 && currentKind(reel) != kKindBounce) {
        // The target has to be read before popRecord, which may empty the queue.
        const float target = reel.queue[reel.current + kTarget];
        popRecord(reel);
        reel.position.store(target, std::memory_order_release);
    }
    return false;
}

void ReelSet::tickReel(Reel& reel)
{
    float* record = &reel.queue[reel.current];
    // The start window does not hold the reel back: the motion goes on below while the window
    // runs, and only the starting flag and isRunningKind depend on it.
    if (DeadlineTimer* window = timerOf(reel, record[kStartTimer])) {
        reel.starting = true;
        if (window->isPaused()) {
            window->setPaused(false);
        } else if (window->expired()) {
            dropTimer(reel, record[kStartTimer]);
            record[kStartTimer] = 0.0f;
            reel.starting = false;
        }
    }
    if (!runSpinDelay(reel, record) || reel.queued == 0)
        return;
    // Fetched again because runSpinDelay may have changed the queue.
    record = &reel.queue[reel.current];
    const int ticks = static_cast<int>(record[kTicks]);
    int done = static_cast<int>(record[kTicksDone]);
    // Each tick plays one delta. A motion of 20 ticks takes a 21st, which falls through to put the
    // reel exactly on its target, removing any rounding gathered from the deltas.
    if (done < ticks) {
        float position = reel.position.load(std::memory_order_relaxed) + record[kHeader + static_cast<std::size_t>(done)];
        wrapInto(reel, position);
        reel.position.store(position, std::memory_order_release);
        record[kTicksDone] = static_cast<float>(done + 1);
        return;
    }
    reel.position.store(record[kTarget], std::memory_order_release);
    popRecord(reel);
}

void ReelSet::tick()
{
    if (m_instant) {
        settle();
        return;
    }
    QueueLock lock(*this);
    for (Reel& reel : m_reels)
        if (reel.queued > 0)
            tickReel(reel);
}

void ReelSet::settle()
{
    if (m_instant) {
        // Without a branch on each reel: a reel with nothing queued keeps its position.
        for (Reel& reel : m_reels) {
            const float position = reel.position.load(std::memory_order_relaxed);
            // Relaxed order is enough, as an instant set has no motion thread to share positions
            // with.
            reel.position.store(reel.queued > 0 ? reel.lastTarget : position, std::memory_order_relaxed);
            reel.queued = 0;
        }
        return;
    }
    QueueLock lock(*this);
    for (Reel& reel : m_reels) {
        // A reel with nothing queued gets its own position back; otherwise the target of the last
        // record popped wins.
        float target = reel.position.load(std::memory_order_relaxed);
        while (reel.queued > 0) {
            target = reel.queue[reel.current + kTarget];
            popRecord(reel);
        }
        reel.position.store(target, std::memory_order_release);
    }
}

// Sleeps until the tick timer's deadline has passed, or a forced tick or the stop wakes it; a
// manual clock (tests) moves only when the test drives it, so then the thread looks every 1 ms.
void ReelSet::threadLoop(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const bool forced = m_forceTick.load(std::memory_order_acquire);
        if (!forced && !m_tickTimer.expired()) {
            // The wait may end early, so the loop checks the stop, the flag and the timer afresh.
            waitForTick(stop);
            continue;
        }
        tick();
        float interval = 0.0f;
        {
            // The interval is copied under the lock because setTickRate may change it from the
            // game thread. A new interval thus counts from the tick after the one being awaited.
            QueueLock lock(*this);
            interval = m_tickInterval;
        }
        m_tickTimer.start(interval);
        m_forceTick.store(false, std::memory_order_release);
    }
}

void ReelSet::waitForTick(std::stop_token& stop)
{
    std::unique_lock lock(m_wakeMutex);
    const auto forced = [this] { return m_forceTick.load(std::memory_order_acquire); };
    if (CClock::isManual()) {
        m_wake.wait_for(lock, stop, std::chrono::milliseconds(1), forced);
        return;
    }
    // expired() wants the clock past the deadline, not on it.
    m_wake.wait_until(lock, stop, CClock::toSteady(m_tickTimer.getDeadlineMicros() + 1), forced);
}

// Only the motion thread reads the flag; in a set without one this moves nothing, and the owner
// calls tick instead.
void ReelSet::forceTick()
{
    {
        std::lock_guard lock(m_wakeMutex);   // so the thread cannot miss the flag between its check and its wait
        m_forceTick.store(true, std::memory_order_release);
    }
    m_wake.notify_one();
}
