// The process-wide clock: every reading of time in the program goes through here.
#pragma once

#include <chrono>
#include <cstdint>

// Normally follows std::chrono::steady_clock. A test (or a fast headless run) switches it
// to manual and drives it with advanceMicros(), so timed behaviour runs without sleeping.
namespace CClock {

/// Microseconds since the clock's epoch (process start, or 0 in manual mode).
std::int64_t nowMicros();
/// Milliseconds since the epoch as a 32-bit tick count that wraps like the system's.
std::uint32_t tickCountMs();
/// Seconds since the epoch.
double nowSeconds();

/// The steady clock's moment at which the real clock reads micros.
std::chrono::steady_clock::time_point toSteady(std::int64_t micros);
/// Sleeps the calling thread until the real clock reads at least micros, in one sleep on an
/// absolute deadline; returns at once when that has passed or the clock is manual.
void sleepUntilMicros(std::int64_t micros);

/// Freezes the clock at its current reading; from now on only advanceMicros() moves it.
void setManual(bool manual);
bool isManual();
/// Moves a manual clock forward; ignored while the clock follows the real one.
void advanceMicros(std::int64_t micros);
inline void advanceMs(std::int64_t ms) { advanceMicros(ms * 1000); }

} // namespace CClock
