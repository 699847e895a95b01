// Whether a loaded picture is opaque everywhere: such a picture hides what lies under it and is
// drawn without blending.
#pragma once

struct SeeThroughRows;
namespace irr::video { class ITexture; }

/// True when every texel of the texture, padding included, has alpha 255. Read from the texture
/// once and kept; only pictures that never change afterwards (the engine's cache) may be asked.
bool isTextureOpaque(irr::video::ITexture* texture);
/// Where the picture lets what lies under it show, read once and kept, under the same terms;
/// nullptr when its pixels cannot be read or its texture is larger than its picture.
const SeeThroughRows* textureSeeThrough(irr::video::ITexture* texture);
/// Forgets what was read; the video device calls it when its driver, and every texture, goes.
void forgetTextureOpacity();
