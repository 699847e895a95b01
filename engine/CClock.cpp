// The process-wide clock, real or driven by hand.
#include "engine/CClock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

// Readings are microseconds counted from this moment. nowMicros picks the real count or the
// hand-driven one, and the millisecond and second readings derive from it, so they switch
// together. Sleeping waits on the real count and returns at once in manual mode.
const std::chrono::steady_clock::time_point kEpoch = std::chrono::steady_clock::now();

// Read by every thread; written by the thread that drives a manual clock.
std::atomic<bool> g_manual{false};
std::atomic<std::int64_t> g_manualMicros{0};

std::int64_t realMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now() - kEpoch).count();
}

} // namespace

namespace CClock {

std::int64_t nowMicros()
{
    return g_manual.load(std::memory_order_acquire) ? g_manualMicros.load(std::memory_order_acquire)
                                                    : realMicros();
}

std::uint32_t tickCountMs()
{
    // The cast keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7
    // days.
    return static_cast<std::uint32_t>(nowMicros() / 1000);
}

double nowSeconds()
{
    return static_cast<double>(nowMicros()) / 1e6;
}

std::chrono::steady_clock::time_point toSteady(std::int64_t micros)
{
    return kEpoch + std::chrono::microseconds(micros);
}

// The steady clock is CLOCK_MONOTONIC; a signal only restarts the same sleep.
void sleepUntilMicros(std::int64_t micros)
{
    if (g_manual.load(std::memory_order_acquire) || realMicros() >= micros)
        return;
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(toSteady(micros).time_since_epoch()).count();
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(since / 1000000000);
    deadline.tv_nsec = static_cast<long>(since % 1000000000);
    // The call returns its error instead of setting errno; the deadline being absolute, a retry
    // adds no delay.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void setManual(bool manual)
{
    // A repeated setManual(true) must stop here, or the store below would discard what
    // advanceMicros has added.
    if (manual == g_manual.load())
        return;
    if (manual)
        g_manualMicros.store(realMicros());
    // Released after the reading is stored, so a thread that acquires the set flag also sees the
    // frozen value.
    g_manual.store(manual, std::memory_order_release);
}

bool isManual()
{
    return g_manual.load();
}

void advanceMicros(std::int64_t micros)
{
    if (g_manual.load() && micros > 0)
        g_manualMicros.fetch_add(micros, std::memory_order_acq_rel);
}

} // namespace CClock
