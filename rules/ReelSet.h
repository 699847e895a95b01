// The logical reels: strips, float positions, holds and queues of timed motions advanced by a
// motion thread at a fixed tick rate.
#pragma once

#include "engine/DeadlineTimer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// Whether the reel set runs its own motion thread (the game), is ticked by its owner (tests), or
/// plays no motion at all (headless plays, which settle the reels at once): an instant reel set
/// records only where each queued motion ends, and settle() or a tick puts the reels there.
/// Without a motion thread no call takes the queue mutex.
enum class ReelThread { Run, None, Instant };

class ReelSet {
public:
    /// Zeroed reels at 20 ticks per second (0.05 s a tick); starts the motion thread when asked.
    explicit ReelSet(int count, ReelThread thread = ReelThread::Run);
    ~ReelSet();
    ReelSet(const ReelSet&) = delete;
    ReelSet& operator=(const ReelSet&) = delete;

    int count() const { return m_count; }
    void setTickRate(float ticksPerSecond, float tickIntervalSeconds);
    float ticksPerSecond() const { return m_ticksPerSecond; }

    /// A zeroed strip of that many stops (at least 1).
    void setStripLength(int reel, int length);
    void setStrip(int reel, const int* codes);
    int stripLength(int reel) const { return inRange(reel) ? m_reels[static_cast<std::size_t>(reel)].length : 0; }
    /// Rises whenever a strip changes, so readers may keep copies of the codes.
    unsigned stripVersion() const { return m_stripVersion; }
    /// The code at stop (wrapped); a negative stop reads the stop on the line now.
    int codeAt(int reel, int stop) const;

    float position(int reel) const;
    void setPosition(int reel, int stop);
    void setPositions(const int* stops);
    /// The stop on the line now: the position truncated toward zero.
    int stopOf(int reel) const { return static_cast<int>(position(reel)); }
    /// The target of the reel's current motion when one is queued, else its position, truncated.
    int destinationStop(int reel);
    /// destinationStop of every reel, in a cache that stays valid until the next call.
    const std::vector<int>& destinationStops();
    void saveState();
    void restoreState();

    /// reel -1 means every reel, here and below.
    void setHeld(int reel, bool held);
    bool isHeld(int reel) const { return inRange(reel) && m_reels[static_cast<std::size_t>(reel)].held; }
    bool isMoving(int reel = -1) const;
    bool isSpinning(int reel = -1) const;
    bool isNudging(int reel = -1) const;
    bool isStarting(int reel) const;

    void setStartWindow(float seconds, int reel = -1);
    void setSpinDelay(float seconds, int reel = -1);
    void setBounce(float amplitude, float seconds, int reel = -1);
    /// A nudge switches the start windows and spin delays off for its one motion.
    void setStartWindowsArmed(bool armed) { m_startWindowsArmed = armed; }
    void setSpinDelaysArmed(bool armed) { m_spinDelaysArmed = armed; }
    bool startWindowsArmed() const { return m_startWindowsArmed; }
    bool spinDelaysArmed() const { return m_spinDelaysArmed; }
    void setChainSkip(bool skip) { m_chainSkip = skip; }

    /// Queues a move of steps stops; a negative speed is revolutions per minute, otherwise the
    /// duration in seconds. False (nothing queued) for 0 steps.
    bool addMotion(int reel, int steps, float speed);
    /// Queues a decaying wobble from fromStop (or the position); false when under four ticks.
    bool addBounce(int reel, float amplitude, float seconds, int fromStop = -1);
    void addBounceAll(float amplitude, float seconds);
    /// Mode 1: per reel a stop (form 1) or a value and mask pair (form 0), each unheld reel at
    /// least two stops further than the one before, the first at least three. Mode 0: value and
    /// mask pairs, each reel the shorter way. False when any reel still moves, and for mode 2.
    bool spinTo(int mode, const int* targets, int form, float speed);
    /// Stops from the line to targetStop walking in direction (-1 for <= 0), at least minSteps.
    int stepsTo(int targetStop, int reel, int direction, int minSteps) const;
    /// As stepsTo, to the first stop whose (code & mask) == value; -1 when none.
    int findSymbol(int value, int mask, int reel, int direction, int minSteps) const;

    /// One tick of every reel's current motion (the motion thread's step; tests call it directly).
    void tick();
    /// Makes the motion thread run a tick at its next pass, whatever its tick timer says.
    void forceTick();
    /// Ends every queued motion at once: each reel jumps to the target of its last record.
    void settle();

private:
    // Layout of a motion record in a reel's packed float queue; the deltas follow the header.
    enum Field { kTicks, kTicksDone, kTarget, kStartTimer, kDelayTimer, kKind, kHeader };
    static constexpr float kKindBounce = 0.0f;
    static constexpr float kKindSpin = 1.0f;
    static constexpr float kKindNudge = 2.0f;

    struct Reel {
        std::atomic<float> position{0.0f};   // written by the motion thread, read by the game
        float savedPosition = 0.0f;
        int length = 0;
        int savedLength = 0;
        std::vector<int> strip;
        bool held = false;
        std::vector<float> queue;            // packed records: header, then deltas
        int queued = 0;                      // records in the queue (instant reels: motions queued)
        float firstTarget = 0.0f;            // instant reels: the first queued motion's target,
        float firstKind = 0.0f;              // its kind,
        float lastTarget = 0.0f;             // and where the last one ends
        std::size_t current = 0;             // offset of the current record
        std::vector<std::optional<DeadlineTimer>> timers;   // referenced by records as index + 1
        float startWindow = 0.0f;
        bool starting = false;
        float spinDelay = 0.0f;
        bool delayRunning = false;
        float bounceAmplitude = 0.0f;
        float bounceSeconds = 0.0f;
        bool bounces = false;                // a motion is followed by a bounce of four ticks or more
    };

    static constexpr int kMaxReels = 8;   // spinTo's step table

    /// The queue mutex, held only while a motion thread runs.
    class QueueLock {
    public:
        explicit QueueLock(const ReelSet& reels);
        ~QueueLock();
        QueueLock(const QueueLock&) = delete;
        QueueLock& operator=(const QueueLock&) = delete;

    private:
        std::mutex* m_mutex;
    };

    bool addMotionLocked(int reel, int steps, float speed);
    bool addBounceLocked(int reel, float amplitude, float seconds, int fromStop);
    /// A bounce's ticks: whole wobbles of four.
    int bounceTicks(float seconds) const;
    bool inRange(int reel) const { return static_cast<unsigned>(reel) < static_cast<unsigned>(m_count); }
    template <typename F> void forEachInRange(int reel, F&& f);
    float currentKind(const Reel& reel) const;
    /// Whether the current record of reel (of any reel, for -1) is of kind and past its start window.
    bool isRunningKind(int reel, float kind) const;
    int addTimer(Reel& reel, float seconds);
    DeadlineTimer* timerOf(Reel& reel, float ref);
    void dropTimer(Reel& reel, float ref);
    /// Appends a record of that many ticks to the queue and returns it to be filled in.
    float* beginRecord(Reel& reel, int ticks);
    /// An instant reel's motion of that kind, ending at target.
    void queueInstant(Reel& reel, float kind, float target);
    /// An instant reel's motion of that kind to target, with the bounce the reel's setting adds.
    void queueInstantMotion(Reel& reel, float kind, float target);
    /// spinTo's mode 1 to stops (form 1) on instant reels.
    bool spinInstantlyTo(const int* targets);
    /// Works out each reel's bounces flag again after its bounce or the tick rate changed.
    void updateBounces();
    void popRecord(Reel& reel);
    void tickReel(Reel& reel);
    bool runSpinDelay(Reel& reel, float* record);
    void wrapInto(Reel& reel, float& position) const;
    void threadLoop(std::stop_token stop);
    /// Sleeps until the next tick is due (or forced, or the thread is stopped).
    void waitForTick(std::stop_token& stop);

    int m_count = 0;
    bool m_threaded = false;   // a motion thread runs (fixed at construction)
    bool m_instant = false;
    float m_ticksPerSecond = 20.0f;
    float m_tickInterval = 0.05f;
    std::vector<Reel> m_reels;
    std::vector<int> m_destinations;
    bool m_startWindowsArmed = false;
    bool m_spinDelaysArmed = false;
    bool m_chainSkip = false;
    unsigned m_stripVersion = 0;
    // Queues, the per-reel timing flags and the tick rate are shared by the game thread and the
    // motion thread; this guards them while the thread runs. Positions are atomics of their own.
    mutable std::mutex m_queueMutex;
    std::atomic<bool> m_forceTick{false};
    // The motion thread sleeps on this between ticks; a forced tick wakes it.
    std::mutex m_wakeMutex;
    std::condition_variable_any m_wake;
    DeadlineTimer m_tickTimer;
    std::jthread m_thread;
};

// The hot reads of the rules' searches and the queue lock, inline.

inline ReelSet::QueueLock::QueueLock(const ReelSet& reels)
    : m_mutex(reels.m_threaded ? &reels.m_queueMutex : nullptr)
{
    if (m_mutex)
        m_mutex->lock();
}

inline ReelSet::QueueLock::~QueueLock()
{
    if (m_mutex)
        m_mutex->unlock();
}

inline int ReelSet::codeAt(int reel, int stop) const
{
    if (!inRange(reel))
        return 0;
    const Reel& r = m_reels[static_cast<std::size_t>(reel)];
    if (stop < 0)
        stop = static_cast<int>(r.position.load(std::memory_order_acquire));
    // A stop on the strip, as the line's always is, is read at once (an empty strip has none).
    if (static_cast<unsigned>(stop) < static_cast<unsigned>(r.length))
        return r.strip[static_cast<std::size_t>(stop)];
    if (r.length <= 0)
        return 0;
    return r.strip[static_cast<std::size_t>(stop % r.length)];
}

inline float ReelSet::position(int reel) const
{
    return inRange(reel) ? m_reels[static_cast<std::size_t>(reel)].position.load(std::memory_order_acquire) : 0.0f;
}
