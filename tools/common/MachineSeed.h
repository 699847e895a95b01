// The generator state each machine of a multi-machine run starts from, shared by the tools that
// play many machines so that they play the same seed range.
#pragma once

#include <cstdint>

/// The generator state of machine `machine` of a run seeded with `seed`: seed + machine brought
/// into the generator's states 1..2147483646, as 1 + (seed + machine - 1) mod 2147483646. Seeds
/// 1 to 2147483646 are used as they are, and the machines of one run never share a state (seed 0
/// would otherwise play the machine of seed 1).
std::uint32_t machineSeed(std::uint32_t seed, std::int64_t machine);
