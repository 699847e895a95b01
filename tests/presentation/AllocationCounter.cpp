// The test program's own operator new, counting while an AllocationCount lives.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Only the counting thread's allocations count: the link and audio threads run on meanwhile.
thread_local int t_counting = 0;
thread_local long t_allocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (t_counting > 0)
        ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace presentationtest {

AllocationCount::AllocationCount() : m_start(t_allocations)
{
    ++t_counting;
}

AllocationCount::~AllocationCount()
{
    --t_counting;
}

long AllocationCount::allocations() const
{
    return t_allocations - m_start;
}

} // namespace presentationtest
