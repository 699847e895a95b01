// Spreading a run's seed over its machines.
#include "tools/common/MachineSeed.h"

std::uint32_t machineSeed(std::uint32_t seed, std::int64_t machine)
{
    constexpr std::uint64_t kStates = 0x7FFFFFFEu;   // the generator's states 1 .. 2^31 - 2
    const std::uint64_t value = std::uint64_t{ seed } + static_cast<std::uint64_t>(machine);
    return static_cast<std::uint32_t>((value + kStates - 1) % kStates + 1);
}
