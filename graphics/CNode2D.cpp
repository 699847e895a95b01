// The image node: picture handling through the engine's textures and the drawing of one node.
#include "graphics/CNode2D.h"

#include "graphics/CArchiveFileSystem.h"
#include "graphics/CVideoDevice.h"
#include "graphics/NodeAnimationList.h"
#include "media/PackageSettings.h"
#include "media/TexturePack.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_set>

using namespace irr;

namespace {

int g_blankTextureCounter = 0;   // "Texture[%d]", from 0
int g_stockCounter = 0;          // "Stock#%d", from 1
int g_copyCounter = 0;           // "CopyTexture#%d", from 1
std::uint64_t g_pictureVersions = 0;   // the last version handed to a picture
constexpr float kRadiansPerDegree = 0.0174532925f;

/// Loading and making pictures leaves what a held stage shows as it is; a change to a picture
/// draws that stage first (beforePictureChange).
video::IVideoDriver* driver() { return CVideoDevice::get().getDriverAsIs(); }

/// Power-of-two side at least n; 0 and 1 become 8.
u32 blankSide(int n)
{
    if (n <= 1)
        return 8;
    u32 side = 1;
    while (side < static_cast<u32>(n))
        side <<= 1;
    return side;
}

/// Sets every pixel of the texture, padding included, to transparent black.
void clearTexture(video::ITexture* texture)
{
    if (void* pixels = texture->lock(video::ETLM_WRITE_ONLY)) {
        std::memset(pixels, 0, static_cast<std::size_t>(texture->getPitch()) * texture->getSize().Height);
        texture->unlock();
    }
}

/// Shared pictures already colour-keyed: a texture pack sheet is keyed once, however many of its
/// entries are shown (main thread; emptied when the driver and its textures go).
std::unordered_set<const video::ITexture*> g_keyedTextures;

/// Image nodes are never drawn scaled down by distance, so their pictures need no mip-maps.
template <typename MakeTexture>
video::ITexture* withoutMipMaps(video::IVideoDriver* d, MakeTexture makeTexture)
{
    const bool mipMaps = d->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
    d->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    video::ITexture* texture = makeTexture();
    d->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
    return texture;
}

bool containsTga(const char* text) { return std::strstr(text, ".tga") || std::strstr(text, ".TGA"); }

void copyName(char (&target)[CNode2D::kNameBytes], const char* text)
{
    std::snprintf(target, sizeof target, "%s", text ? text : "");
}

/// Horizontal offset of the anchor point from the left edge for a drawn width.
float anchorOffset(std::int32_t anchor, float size, float scale, std::int32_t centre, std::int32_t far, std::int32_t near)
{
    if (anchor == centre)
        return size / 2.0f;
    if (anchor == far)
        return size;
    if (anchor == near)
        return 0.0f;
    return static_cast<float>(anchor) * scale;
}

/// Where the drawn rectangle starts on one axis: the position moved by the anchor's shift, with
/// integer halving when the scale is exactly 1; otherwise the sum of the position and the scaled
/// shift is truncated toward zero, like every conversion of the draw.
int anchoredStart(int position, std::int32_t anchor, int w, float scale, std::int32_t centre, std::int32_t far, std::int32_t near)
{
    if (scale == 1.0f) {
        if (anchor == centre) return position - w / 2;
        if (anchor == far) return position - w;
        if (anchor == near) return position;
        return position - anchor;
    }
    float shift = -(static_cast<float>(anchor) * scale);
    if (anchor == centre) shift = -(w * scale / 2.0f);
    else if (anchor == far) shift = -(w * scale);
    else if (anchor == near) shift = 0.0f;
    return static_cast<int>(static_cast<float>(position) + shift);
}

int scaledSize(int w, float scale) { return scale == 1.0f ? w : static_cast<int>(w * scale); }
int scaledInset(int inset, float scale) { return scale == 1.0f ? inset : static_cast<int>(inset * scale); }

} // namespace

void forgetColourKeyedTextures()
{
    g_keyedTextures.clear();
}

CNode2D::CNode2D()
{
    initDefaults();
    IntRect blank{0, 0, 8, 8};
    SetImage(nullptr, nullptr, &blank);
}

CNode2D::CNode2D(const char* locator)
{
    initDefaults();
    SetImage(locator, GetPackagePassword());
}

CNode2D::~CNode2D()
{
    RemoveFromLayer(this, -1);
    RemoveAnimation(nullptr);
    ReleaseImage();
}

void CNode2D::initDefaults()
{
    const CVideoDevice& device = CVideoDevice::get();
    m_x = static_cast<float>(device.getLogicalWidth() / 2);
    m_y = static_cast<float>(device.getLogicalHeight() / 2);
}

// A shared picture may be drawn by the 3D scene as well; a node's own one only where it is drawn.
void CNode2D::beforePictureChange() const
{
    CVideoDevice::get().drawHeldStage(m_shared ? nullptr : m_texture);
}

void CNode2D::touchPicture()
{
    m_pictureVersion = ++g_pictureVersions;
}

bool CNode2D::SetImage(const char* locator, const char* password, const IntRect* sourceRect)
{
    (void)password;   // the archive mode takes the package password when the locator is resolved
    ReleaseImage();
    touchPicture();
    if (locator == nullptr) {
        if (sourceRect == nullptr)
            return false;
        std::snprintf(m_name, sizeof m_name, "Stock#%d", ++g_stockCounter);
        if (!makeBlank(sourceRect->width(), sourceRect->height()))
            return false;
        m_pictureWidth = sourceRect->width();
        m_pictureHeight = sourceRect->height();
        m_useAlpha = true;
        m_sourceRect = *sourceRect;
        m_part = false;
        m_shared = false;
        return true;
    }
    if (std::strstr(locator, ".tid>>") || std::strstr(locator, ".TID>>"))
        return setPackEntry(locator);
    return setLoaded(locator, sourceRect);
}

bool CNode2D::makeBlank(int width, int height)
{
    video::IVideoDriver* d = driver();
    if (d == nullptr)
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "Texture[%d]", g_blankTextureCounter++);
    const core::dimension2du size(blankSide(width), blankSide(height));
    m_texture = withoutMipMaps(d, [&] { return d->addTexture(size, name, video::ECF_A8R8G8B8); });
    if (m_texture == nullptr)
        return false;
    clearTexture(m_texture);
    return true;
}

bool CNode2D::setPackEntry(const char* locator)
{
    TexturePackEntry entry;
    if (!ReadTexturePackEntry(locator, entry))
        return false;
    if (!setLoaded(entry.sheetLocator, nullptr))
        return false;
    copyName(m_name, locator);
    m_useAlpha = containsTga(entry.sheetLocator);
    m_pictureWidth = entry.right - entry.left;
    m_pictureHeight = entry.bottom - entry.top;
    m_sourceRect = {entry.left, entry.top, entry.right, entry.bottom};
    m_part = true;
    m_shared = true;
    m_rotation = entry.rotated ? 270.0f : 0.0f;
    return true;
}

bool CNode2D::setLoaded(const char* locator, const IntRect* sourceRect)
{
    copyName(m_name, locator);
    video::IVideoDriver* d = driver();
    const std::string path = engineFileName(locator);
    if (d == nullptr || path.empty())
        return false;
    m_texture = withoutMipMaps(d, [&] { return d->getTexture(path.c_str()); });
    if (m_texture == nullptr)
        return false;
    m_useAlpha = containsTga(locator);
    if (!m_useAlpha && g_keyedTextures.insert(m_texture).second) {
        CVideoDevice::get().drawHeldStage();   // the cache's texture may be drawn already
        d->makeColorKeyTexture(m_texture, video::SColor(255, 255, 0, 255));
    }
    const core::dimension2du& size = m_texture->getOriginalSize();
    m_pictureWidth = static_cast<std::int32_t>(size.Width);
    m_pictureHeight = static_cast<std::int32_t>(size.Height);
    m_sourceRect = sourceRect ? *sourceRect : IntRect{};
    m_part = false;
    m_shared = true;
    return true;
}

void CNode2D::ReleaseImage()
{
    if (isReleaseWaiting()) {
        while (isPainterBusy()) {
            setReleaseWait(false);
            std::this_thread::yield();
        }
    }
    if (m_texture && !m_shared) {
        beforePictureChange();
        if (video::IVideoDriver* d = driver())
            d->removeTexture(m_texture);
    }
    m_rotation = 0.0f;
    m_part = false;
    m_shared = false;
    m_texture = nullptr;
    m_pixels = nullptr;
    touchPicture();
}

void CNode2D::ResizeBlank(int width, int height)
{
    // A blank picture of the same rounded size is cleared and kept, so repainting a text (a
    // meter, the heartbeat) does not make a new texture each time.
    if (m_texture && !m_shared && !m_part && m_rotation == 0.0f && !isPainterBusy()
        && m_texture->getSize() == core::dimension2du(blankSide(width), blankSide(height))) {
        beforePictureChange();
        clearTexture(m_texture);
        touchPicture();
        m_pictureWidth = width;
        m_pictureHeight = height;
        m_sourceRect = {0, 0, width, height};
        m_useAlpha = true;
        return;
    }
    const IntRect rect{0, 0, width, height};
    SetImage(nullptr, nullptr, &rect);
}

irr::video::ITexture* CNode2D::CopyTexture(const char* locator)
{
    video::IVideoDriver* d = driver();
    const std::string path = engineFileName(locator);
    if (d == nullptr || path.empty())
        return nullptr;
    video::ITexture* source = d->getTexture(path.c_str());
    if (source == nullptr)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "CopyTexture#%d", ++g_copyCounter);
    video::ITexture* copy = d->addTexture(source->getSize(), name, source->getColorFormat());
    if (copy == nullptr)
        return nullptr;
    const auto* from = static_cast<const u8*>(source->lock(video::ETLM_READ_ONLY));
    auto* to = static_cast<u8*>(copy->lock(video::ETLM_WRITE_ONLY));
    if (from && to) {
        const u32 rowBytes = std::min(source->getPitch(), copy->getPitch());
        for (u32 row = 0; row < source->getSize().Height; ++row)
            std::memcpy(to + row * copy->getPitch(), from + row * source->getPitch(), rowBytes);
    }
    if (to)
        copy->unlock();
    if (from)
        source->unlock();
    return copy;
}

std::uint32_t* CNode2D::Lock(int* pitchBytes)
{
    if (m_texture == nullptr)
        return nullptr;
    beforePictureChange();
    auto* pixels = static_cast<std::uint8_t*>(m_texture->lock(video::ETLM_READ_WRITE));
    if (pixels == nullptr)
        return nullptr;
    touchPicture();
    m_pitch = static_cast<std::int32_t>(m_texture->getPitch());
    if (m_part)
        pixels += m_sourceRect.top * m_pitch + m_sourceRect.left * 4;
    m_pixels = reinterpret_cast<std::uint32_t*>(pixels);
    if (pitchBytes)
        *pitchBytes = m_pitch;
    return m_pixels;
}

void CNode2D::Unlock()
{
    if (m_texture && m_pixels)
        m_texture->unlock();
    m_pixels = nullptr;
}

bool CNode2D::isShown() const
{
    for (const CNode2D* node = this; node; node = node->m_parent)
        if (!node->m_visible)
            return false;
    return true;
}

void CNode2D::AddAnimation(CNodeAnimation* animation)
{
    addNodeAnimation(m_animations, animation);
}

void CNode2D::RemoveAnimation(CNodeAnimation* animation)
{
    removeNodeAnimation(m_animations, animation);
}

bool CNode2D::Draw(CVideoDevice* device, const IntRect* clip)
{
    (void)clip;   // drawn without a clip rectangle
    if (m_preDraw)
        m_preDraw(this);
    if (!isShown() || device == nullptr || m_texture == nullptr)
        return false;
    video::IVideoDriver* d = device->getDriverAsIs();
    if (d == nullptr)
        return false;

    // Position and size of the destination, truncating toward zero at every conversion.
    float fx = m_x, fy = m_y;
    if (m_parent) {
        fx += m_parent->m_x;
        fy += m_parent->m_y;
    }
    IntRect src = m_part ? m_sourceRect : IntRect{0, 0, m_pictureWidth, m_pictureHeight};
    const int w = src.width(), h = src.height();
    const int width = scaledSize(w, m_scaleX), height = scaledSize(h, m_scaleY);
    const int px = anchoredStart(static_cast<int>(fx), m_xAnchor, w, m_scaleX, kAnchorCentre, kAnchorRight, kAnchorLeft);
    const int py = anchoredStart(static_cast<int>(fy), m_yAnchor, h, m_scaleY, kAnchorCentre, kAnchorBottom, kAnchorTop);
    IntRect dst{px, py, px + width, py + height};

    // Every node draws with texture alpha times this alpha, so opaque and translucent nodes of
    // one picture batch together.
    const bool translucent = m_opacity > 0.0f && m_opacity < 1.0f;
    const u32 alpha = translucent ? static_cast<u32>(m_opacity * 255.0f) : 255u;
    const video::SColor colour(alpha, (m_tint >> 16) & 0xFF, (m_tint >> 8) & 0xFF, m_tint & 0xFF);

    const float pivotX = anchorOffset(m_xAnchor, static_cast<float>(width), m_scaleX, kAnchorCentre, kAnchorRight, kAnchorLeft);
    const float pivotY = anchorOffset(m_yAnchor, static_cast<float>(height), m_scaleY, kAnchorCentre, kAnchorBottom, kAnchorTop);

    // Flips and crop act on the turned picture's axes when the node is rotated.
    const bool turned = m_rotation != 0.0f;
    const bool flipVertical = turned ? m_flipB : m_flipA;
    const bool flipHorizontal = turned ? m_flipA : m_flipB;
    const int cl = turned ? m_cropTop : m_cropLeft, cr = turned ? m_cropBottom : m_cropRight;
    const int ct = turned ? m_cropLeft : m_cropTop, cb = turned ? m_cropRight : m_cropBottom;
    src = {src.left + cl, src.top + ct, src.right - cr, src.bottom - cb};
    dst = {dst.left + scaledInset(cl, m_scaleX), dst.top + scaledInset(ct, m_scaleY),
           dst.right - scaledInset(cr, m_scaleX), dst.bottom - scaledInset(cb, m_scaleY)};

    if (turned) {
        const int cx = (dst.left + dst.right) / 2, cy = (dst.top + dst.bottom) / 2;
        m_drawnRect = {cx - m_pictureHeight / 2, cy - m_pictureWidth / 2,
                       cx - m_pictureHeight / 2 + m_pictureHeight, cy - m_pictureWidth / 2 + m_pictureWidth};
    } else {
        m_drawnRect = dst;
    }
    const core::dimension2du& screen = d->getCurrentRenderTargetSize();
    if (dst.width() == static_cast<int>(screen.Width) && dst.height() == static_cast<int>(screen.Height))
        dst = {dst.left - 2, dst.top - 2, dst.right + 2, dst.bottom + 2};

    // One textured quad, corners turned about the pivot when an angle is set, gathered into the
    // frame's stage and drawn with the quads around it that share its texture.
    const float angle = std::fmod(m_rotation + m_spin, 360.0f);
    const float ox = dst.left + pivotX, oy = dst.top + pivotY;
    const float cosA = std::cos(angle * kRadiansPerDegree), sinA = std::sin(angle * kRadiansPerDegree);
    const core::dimension2du& texSize = m_texture->getOriginalSize();
    const float invW = 1.0f / static_cast<float>(texSize.Width), invH = 1.0f / static_cast<float>(texSize.Height);
    float u0 = src.left * invW, u1 = src.right * invW, v0 = src.top * invH, v1 = src.bottom * invH;
    if (flipHorizontal) std::swap(u0, u1);
    if (flipVertical) std::swap(v0, v1);

    const float cornersX[4] = {static_cast<float>(dst.left), static_cast<float>(dst.right), static_cast<float>(dst.right), static_cast<float>(dst.left)};
    const float cornersY[4] = {static_cast<float>(dst.top), static_cast<float>(dst.top), static_cast<float>(dst.bottom), static_cast<float>(dst.bottom)};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    video::S3DVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        float x = cornersX[i], y = cornersY[i];
        if (angle != 0.0f) {
            const float dx = x - ox, dy = y - oy;
            x = ox + dx * cosA - dy * sinA;
            y = oy + dx * sinA + dy * cosA;
        }
        vertices[i] = video::S3DVertex(x, y, 0.0f, 0.0f, 0.0f, -1.0f, colour, us[i], vs[i]);
    }
    device->addQuad(m_texture, m_pictureVersion, vertices, m_shared);
    return true;
}
