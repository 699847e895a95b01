// Slot access with the index checked.
#include "graphics/NodeSlots.h"

// Both methods check the index before touching the array; a 0 from get may also be a slot's real
// value.
int NodeSlots::set(int index, std::intptr_t value)
{
    if (index < 0 || index >= kCount)
        return -1;
    m_values[static_cast<std::size_t>(index)] = value;
    return index;
}

std::intptr_t NodeSlots::get(int index) const
{
    if (index < 0 || index >= kCount)
        return 0;
    return m_values[static_cast<std::size_t>(index)];
}
