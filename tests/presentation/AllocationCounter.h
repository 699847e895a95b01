// Counting heap allocations in this test program: its operator new counts while counting is on.
#pragma once

namespace presentationtest {

/// Counts the allocations the constructing thread makes while it lives.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    long allocations() const;

private:
    long m_start;
};

} // namespace presentationtest
