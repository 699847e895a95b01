// Frame copies from clips into 32-bit pictures.
#include "video/FrameCopy.h"

#include "video/CVideoClip.h"

#include <algorithm>

namespace {

// Fills the top byte of a pixel, so 0x00123456 is stored as 0xFF123456.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Width and height must already fit both pictures; nothing is checked here.
void copyRows32(const std::uint8_t* from, std::int32_t fromPitch, const FrameTarget& to, std::int32_t width,
                std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y) * fromPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(to.pixels + static_cast<std::ptrdiff_t>(y) * to.pitch);
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = in[x] | kOpaque;
    }
}

// 24-bit rows stored bottom row first become 32-bit rows top row first.
void copyRows24Flipped(const std::uint8_t* from, std::int32_t fromPitch, std::int32_t frameHeight,
                       const FrameTarget& to, std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        // Counts back from the full frame height, not the clipped one, so a short target keeps the
        // top of the picture. For a 240-row frame and a 100-row target, y = 0 reads stored row 239
        // and y = 99 reads row 140.
        const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(frameHeight - 1 - y) * fromPitch;
        std::uint8_t* out = to.pixels + static_cast<std::ptrdiff_t>(y) * to.pitch;
        // Steps 3 bytes in and 4 out, keeping the colour order; each row starts afresh from its
        // pitch, so padding at row ends is skipped.
        for (std::int32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    }
}

} // namespace

bool copyFrame(const CVideoClip& clip, const FrameTarget& target)
{
    const std::uint8_t* frame = clip.FramePixels();
    if (frame == nullptr || target.pixels == nullptr)
        return false;
    // Clips to the smaller size without scaling. If either side comes out zero, the loops copy
    // nothing, yet the result is still true.
    const std::int32_t width = std::min(clip.getWidth(), target.width);
    const std::int32_t height = std::min(clip.getHeight(), target.height);
    if (clip.getKind() == CVideoClip::Kind::Mpeg)
        copyRows32(frame, clip.FramePitch(), target, width, height);
    else
        copyRows24Flipped(frame, clip.FramePitch(), clip.getHeight(), target, width, height);
    return true;
}
