// Texture pack frames read once and shown by rectangle.
#include "app/features/PictureFrames.h"

#include "graphics/CNode2D.h"
#include "media/PackageSettings.h"

#include <cstdio>

bool PictureFrames::load(const char* format, int count)
{
    if (m_count > 0)
        return true;
    if (count <= 0 || count > kMaxFrames)
        return false;
    CNode2D probe;
    for (int i = 0; i < count; ++i) {
        Frame& frame = m_frames[static_cast<std::size_t>(i)];
        std::snprintf(frame.locator, sizeof frame.locator, format, i);
        if (!probe.SetImage(frame.locator, GetPackagePassword()))
            return false;
        // The engine's texture cache keeps the sheet alive after the probe lets go of it.
        frame.sheet = probe.getTexture();
        frame.part = probe.m_sourceRect;
        frame.width = probe.m_pictureWidth;
        frame.height = probe.m_pictureHeight;
        frame.rotation = probe.m_rotation;
    }
    m_count = count;
    return true;
}

void PictureFrames::show(CNode2D* node, int frame) const
{
    if (node == nullptr || m_count == 0)
        return;
    const Frame& f = m_frames[static_cast<std::size_t>((frame % m_count + m_count) % m_count)];
    // A node on another sheet (or none) takes the frame's picture once; from then on the
    // frames of one sheet differ only in their rectangle.
    if (node->getTexture() != f.sheet) {
        node->SetImage(f.locator, GetPackagePassword());
        return;
    }
    node->m_sourceRect = f.part;
    node->m_pictureWidth = f.width;
    node->m_pictureHeight = f.height;
    node->m_rotation = f.rotation;
}
