// The bytes of one media file or package member, owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using MediaBytes = std::vector<std::uint8_t>;

/// Largest member or file read into memory; anything claiming more is refused, not allocated.
inline constexpr std::uint64_t kMaxMemberBytes = 512ull * 1024 * 1024;
