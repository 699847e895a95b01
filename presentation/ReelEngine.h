// The reels' few direct calls into the 3D engine: face textures of the mesh materials, the badge
// painting and the camera. Kept apart because the engine's headers compile only as C++17.
#pragma once

#include "graphics/GraphicsTypes.h"

namespace irr::video { class ITexture; }

class CNode3D;

/// The engine's shared texture of a picture locator; null when it cannot be had.
irr::video::ITexture* engineTexture(const char* locator);
/// A private copy of the picture with the texture pack picture badge painted onto it at its own
/// size, top-left corner at (x, y), blended by its alpha with magenta transparent; null when
/// the badge or the copy cannot be had. The engine owns the copy until removeTexture.
irr::video::ITexture* copyWithBadge(const char* picture, const char* badge, int x, int y);
void removeTexture(irr::video::ITexture* texture);

/// The texture of a material of the node; null when it has none or no such material.
irr::video::ITexture* materialTexture(const CNode3D& node, int material);
/// Gives one material its texture (null: drawn without) and the solid material type.
void setFaceTexture(CNode3D& node, int material, irr::video::ITexture* texture);
/// Anisotropic filtering on for every material of the node.
void setAnisotropicFiltering(CNode3D& node);

/// The scene's one camera: where it stands, what it looks at, its field of view in radians.
void placeCamera(Vec3 position, Vec3 target, float fieldOfView);
