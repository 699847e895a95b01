// Counts the heap allocations one thread makes, for the game's no-allocation-per-frame checks.
// A test program that compiles AllocationCounter.cpp has its operator new feed it; other threads
// (the link, audio and reels) are never counted.
#pragma once

namespace alloctest {

/// Counts this thread's allocations from construction to destruction.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    long count() const { return m_count; }

private:
    long m_count = 0;
    long* m_outer = nullptr;   // a count already running on this thread
};

} // namespace alloctest
