// Model hit test through the engine's collision manager (built as C++17 for the engine's headers).
#include "presentation/ModelHitTest.h"

#include "graphics/CNode3D.h"
#include "graphics/CVideoDevice.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneCollisionManager.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITriangleSelector.h>
#include <irrlicht/IVideoDriver.h>

namespace {

/// The point in the viewport the collision manager measures rays in: presses come in logical
/// pixels, and a scaled window (desk mode) has a viewport of its own size.
irr::core::position2di viewportPoint(CVideoDevice& device, int x, int y)
{
    const irr::core::recti& viewport = device.getDriver()->getViewPort();
    const int logicalWidth = device.getLogicalWidth() > 0 ? device.getLogicalWidth() : viewport.getWidth();
    const int logicalHeight = device.getLogicalHeight() > 0 ? device.getLogicalHeight() : viewport.getHeight();
    if (logicalWidth <= 0 || logicalHeight <= 0)
        return {x, y};
    return {static_cast<int>(static_cast<long long>(x) * viewport.getWidth() / logicalWidth),
            static_cast<int>(static_cast<long long>(y) * viewport.getHeight() / logicalHeight)};
}

} // namespace

bool rayMeetsBoundingBox(CNode3D& node, int x, int y)
{
    CVideoDevice& device = CVideoDevice::get();
    irr::scene::ISceneManager* scene = device.getSceneManager();
    irr::scene::ISceneCollisionManager* collision = device.getCollisionManager();
    irr::scene::ISceneNode* engineNode = node.getEngineNode();
    if (scene == nullptr || collision == nullptr || device.getDriver() == nullptr || engineNode == nullptr)
        return false;
    irr::scene::ICameraSceneNode* camera = scene->getActiveCamera();
    const irr::core::line3df ray =
        collision->getRayFromScreenCoordinates(viewportPoint(device, x, y), camera ? camera : device.getCamera());
    // Made for this press only: a click is rare, and the node may have moved since the last.
    irr::scene::ITriangleSelector* selector = scene->createTriangleSelectorFromBoundingBox(engineNode);
    if (selector == nullptr)
        return false;
    irr::core::vector3df point;
    irr::core::triangle3df triangle;
    irr::scene::ISceneNode* met = nullptr;
    const bool hit = collision->getCollisionPoint(ray, selector, point, triangle, met);
    selector->drop();
    return hit;
}
