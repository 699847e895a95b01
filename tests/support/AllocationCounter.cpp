// The test program's operator new, counting into the running AllocationCount of its thread.
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long* t_count = nullptr;

} // namespace

namespace alloctest {

AllocationCount::AllocationCount()
    : m_outer(t_count)
{
    t_count = &m_count;
}

AllocationCount::~AllocationCount()
{
    t_count = m_outer;
}

} // namespace alloctest

void* operator new(std::size_t size)
{
    if (t_count)
        ++*t_count;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
