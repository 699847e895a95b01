// BLAKE2sp, the hash RAR 5.0 stores for members archived with BLAKE2 instead of CRC32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Blake2Digest = std::array<std::uint8_t, 32>;

/// BLAKE2sp-256: eight BLAKE2s leaves over interleaved 64-byte blocks, then a root over their digests.
Blake2Digest blake2sp(const std::uint8_t* data, std::size_t size);
