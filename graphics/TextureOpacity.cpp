// Opacity of shared pictures, read once from their pixels (main thread).
#include "graphics/TextureOpacity.h"

#include "graphics/HiddenArea.h"

#include <irrlicht/irrlicht.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

using namespace irr;

namespace {

// Keyed by address without holding a reference, so an entry means something only while its texture
// lives.
std::unordered_map<const video::ITexture*, bool> g_opacity;
// A null value is an answer too: the rows could not be had, and the read is not tried again.
std::unordered_map<const video::ITexture*, std::unique_ptr<SeeThroughRows>> g_seeThrough;

bool readOpacity(video::ITexture* texture)
{
    // Only 32-bit pixels are read; the two formats without alpha are opaque as they stand, and
    // others count as not opaque.
    if (texture->getColorFormat() != video::ECF_A8R8G8B8)
        return texture->getColorFormat() == video::ECF_R8G8B8 || texture->getColorFormat() == video::ECF_R5G6B5;
    const auto* pixels = static_cast<const std::uint8_t*>(texture->lock(video::ETLM_READ_ONLY));
    if (pixels == nullptr)
        return false;
    const core::dimension2du size = texture->getSize();
    const u32 pitch = texture->getPitch();
    bool opaque = true;
    for (u32 y = 0; y < size.Height && opaque; ++y) {
        // The pitch is in bytes, so the row is found before the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * pitch);
        for (u32 x = 0; x < size.Width; ++x)
            if ((row[x] >> 24) != 0xFFu) {
                // The break leaves this row only; the cleared flag ends the outer loop, and the
                // unlock is still reached.
                opaque = false;
                break;
            }
    }
    texture->unlock();
    return opaque;
}

std::unique_ptr<SeeThroughRows> readTextureSeeThrough(video::ITexture* texture)
{
    const core::dimension2du size = texture->getSize();
    if (size != texture->getOriginalSize())
        return nullptr;
    const int width = static_cast<int>(size.Width), height = static_cast<int>(size.Height);
    if (texture->getColorFormat() != video::ECF_A8R8G8B8) {
        if (!isTextureOpaque(texture))
            return nullptr;
        auto rows = std::make_unique<SeeThroughRows>();
        rows->width = width;
        rows->height = height;
        // An empty span in each row, begin past end: at width 64, begin is 64 and end 0, so
        // nothing shows through.
        rows->begin.assign(size.Height, width);
        rows->end.assign(size.Height, 0);
        return rows;
    }
    const auto* pixels = static_cast<const std::uint32_t*>(texture->lock(video::ETLM_READ_ONLY));
    if (pixels == nullptr)
        return nullptr;
    // Pitch in pixels, 256 bytes being 64. The rows are built before the unlock, while the pixels
    // are still mapped.
    auto rows = std::make_unique<SeeThroughRows>(readSeeThrough(pixels, width, height, static_cast<int>(texture->getPitch() / 4)));
    texture->unlock();
    return rows;
}

} // namespace

bool isTextureOpaque(video::ITexture* texture)
{
    if (texture == nullptr)
        return false;
    const auto found = g_opacity.find(texture);
    if (found != g_opacity.end())
        return found->second;
    const bool opaque = readOpacity(texture);
    // A failed lock is kept as false as well.
    g_opacity.emplace(texture, opaque);
    return opaque;
}

const SeeThroughRows* textureSeeThrough(video::ITexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    auto found = g_seeThrough.find(texture);
    if (found == g_seeThrough.end())
        found = g_seeThrough.emplace(texture, readTextureSeeThrough(texture)).first;
    return found->second.get();
}

void forgetTextureOpacity()
{
    // A later texture may reuse an old address and would get its answer. Row pointers handed out
    // earlier dangle from here on.
    g_opacity.clear();
    g_seeThrough.clear();
}
