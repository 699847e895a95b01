// The test program's operator new and delete, counting allocations while asked to. They live in
// a file of their own so that no caller sees them inlined.
#include "tests/app/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

} // namespace

namespace allocationtest {

void setCounting(bool on) { g_counting.store(on, std::memory_order_relaxed); }
long allocations() { return g_allocations.load(std::memory_order_relaxed); }
void resetAllocations() { g_allocations.store(0, std::memory_order_relaxed); }

} // namespace allocationtest

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
