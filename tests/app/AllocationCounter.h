// Heap allocations counted while counting is on: this test program replaces operator new.
#pragma once

namespace allocationtest {

void setCounting(bool on);
long allocations();
void resetAllocations();

} // namespace allocationtest
