// The reels' engine calls: materials, textures, the badge painted with the shared painter, the camera.
#include "presentation/ReelEngine.h"

#include "graphics/CArchiveFileSystem.h"
#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/PicturePainter.h"
#include "media/TexturePack.h"

#include <irrlicht/irrlicht.h>

using namespace irr;

namespace {

// Shared textures come from the driver by file name, and copyWithBadge makes a private copy of
// one, locks it together with the badge's sheet and paints between the two in memory. Material
// reads and writes go through materialOf, which answers null for a missing engine node or a bad
// index, so its callers then change nothing. Driver and camera are asked of the device at each
// call and never kept here.
video::IVideoDriver* driver() { return CVideoDevice::get().getDriver(); }

/// Paints the entry's rectangle of the sheet onto the face, its top-left corner at (x, y).
bool paintBadge(const TexturePackEntry& badge, video::ITexture* sheet, video::ITexture* face, int x, int y)
{
    // Both textures must hold 32-bit pixels, since the locked memory is handed on as such.
    const auto* from = static_cast<const std::uint32_t*>(sheet->lock(video::ETLM_READ_ONLY));
    auto* to = static_cast<std::uint32_t*>(face->lock(video::ETLM_READ_WRITE));
    bool painted = false;
    if (from && to) {
        // The one painter is shared with the text fills: its settings are put back afterwards.
        PicturePainter& painter = PicturePainter::get();
        const PicturePainter saved = painter;
        // Default settings first, so nothing the painter's last user set affects the badge.
        painter = PicturePainter{};
        painter.m_placement = 1;
        const IntRect source{badge.left, badge.top, badge.right, badge.bottom};
        const IntRect place{x, y, -1, -1};   // the badge at its own size
        const core::dimension2du sheetSize = sheet->getSize(), faceSize = face->getSize();
        // The pitch goes along with the width because a texture's rows may be padded.
        painted = painter.paint(from, static_cast<int>(sheetSize.Width), static_cast<int>(sheetSize.Height),
                                static_cast<int>(sheet->getPitch()), &source, to, static_cast<int>(faceSize.Width),
                                static_cast<int>(faceSize.Height), static_cast<int>(face->getPitch()), &place);
        painter = saved;
    }
    // Each lock is undone by its own test, as one can succeed while the other fails.
    if (to)
        face->unlock();
    if (from)
        sheet->unlock();
    return painted;
}

video::SMaterial* materialOf(const CNode3D& node, int material)
{
    scene::ISceneNode* engineNode = node.getEngineNode();
    // A negative index, which dressFaces treats as a face without material, gives null too.
    if (engineNode == nullptr || material < 0 || static_cast<u32>(material) >= engineNode->getMaterialCount())
        return nullptr;
    return &engineNode->getMaterial(static_cast<u32>(material));
}

} // namespace

video::ITexture* engineTexture(const char* locator)
{
    const std::string path = engineFileName(locator);
    // The driver caches by name: painting on this texture would change every face that shows it.
    return path.empty() || driver() == nullptr ? nullptr : driver()->getTexture(path.c_str());
}

video::ITexture* copyWithBadge(const char* picture, const char* badge, int x, int y)
{
    TexturePackEntry entry;
    if (!ReadTexturePackEntry(badge, entry))
        return nullptr;
    video::ITexture* sheet = engineTexture(entry.sheetLocator);
    if (sheet == nullptr)
        return nullptr;
    CNode2D maker;   // the copy is an image node operation; the copy outlives the node
    video::ITexture* copy = maker.CopyTexture(picture);
    // The caller gets only null on failure and could not remove the copy itself.
    if (copy && !paintBadge(entry, sheet, copy, x, y)) {
        removeTexture(copy);
        return nullptr;
    }
    return copy;
}

void removeTexture(video::ITexture* texture)
{
    // Materials keep a bare pointer to their texture, so none still drawn may use it; releaseReels
    // drops the models first.
    if (texture && driver())
        driver()->removeTexture(texture);
}

video::ITexture* materialTexture(const CNode3D& node, int material)
{
    const video::SMaterial* m = materialOf(node, material);
    return m ? m->getTexture(0) : nullptr;
}

void setFaceTexture(CNode3D& node, int material, video::ITexture* texture)
{
    if (video::SMaterial* m = materialOf(node, material)) {
        m->setTexture(0, texture);
        // Solid ignores the texture's alpha, so the face stays opaque.
        m->MaterialType = video::EMT_SOLID;
    }
}

void setAnisotropicFiltering(CNode3D& node)
{
    if (scene::ISceneNode* engineNode = node.getEngineNode())
        engineNode->setMaterialFlag(video::EMF_ANISOTROPIC_FILTER, true);
}

void placeCamera(Vec3 position, Vec3 target, float fieldOfView)
{
    scene::ICameraSceneNode* camera = CVideoDevice::get().getCamera();
    if (camera == nullptr)
        return;
    camera->setPosition(core::vector3df(position.x, position.y, position.z));
    camera->setTarget(core::vector3df(target.x, target.y, target.z));
    // In radians: the 0.27 from buildReels is about 15.5 degrees.
    camera->setFOV(fieldOfView);
}
