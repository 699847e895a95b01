// What every picture fuzz target does: the check a loaded picture passes before any decoder
// sees it, over the bytes of one format. It must never read past the bytes, whatever they claim.
#pragma once

#include "graphics/PictureCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace picturefuzz {

/// Runs the check on the bytes as a file of that name; a refusal always gives its reason.
inline void check(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const char* why = refusePicture(name, bytes);
    if (why != nullptr && *why == '\0')
        std::abort();   // every refusal says why
}

} // namespace picturefuzz
