// The sanity check of a picture file before any decoder sees it: its size against a bound and
// its length against what its header claims.
#pragma once

#include <cstdint>
#include <string_view>

/// The largest picture the game decodes: a side and a pixel count (64 MB at 32 bits a pixel).
inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint64_t kMaxPicturePixels = 4096ull * 4096ull;

/// Whether name's ending is one of the picture formats below.
bool isPictureName(std::string_view name);
/// Why the picture file named name (its ending gives the format: ".tga", ".png", ".jpg",
/// ".jpeg", ".bmp", in any letter case) must not be decoded; null when it may be, and for a
/// name of any other kind.
const char* refusePicture(std::string_view name, std::string_view bytes);
