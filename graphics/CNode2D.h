// The image node: a screen-space picture with anchor, scale, rotation, flips, crop, tint and opacity.
#pragma once

#include "graphics/GraphicsTypes.h"
#include "graphics/NodeSlots.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace irr::video {
class ITexture;
class IVideoDriver;
}

class CNodeAnimation;
class CVideoDevice;

class CNode2D {
public:
    /// Called once per frame after drawing; returning false removes it.
    using FrameFunction = bool (*)(CNode2D* node);
    /// Called at the start of every draw of the node.
    using PreDrawFunction = void (*)(CNode2D* node);

    static constexpr int kSlotCount = NodeSlots::kCount;
    static constexpr int kNameBytes = 260;

    /// A node with the defaults and a blank 8 x 8 picture.
    CNode2D();
    /// A node showing the locator's picture, read with the package password.
    explicit CNode2D(const char* locator);
    /// Leaves every layer, destroys all animations and releases the picture.
    ~CNode2D();
    CNode2D(const CNode2D&) = delete;
    CNode2D& operator=(const CNode2D&) = delete;

    /// Sets the picture: blank (no locator; sourceRect required), a texture pack entry
    /// (".tid>>"), or a picture through the engine's texture cache. False leaves no picture.
    bool SetImage(const char* locator, const char* password, const IntRect* sourceRect = nullptr);
    /// Lets go of the picture, waiting first for a painter that holds it busy.
    void ReleaseImage();
    /// Replaces the picture with a new blank one of width x height.
    void ResizeBlank(int width, int height);
    /// An independent copy of the locator's texture, named "CopyTexture#%d"; null on failure.
    irr::video::ITexture* CopyTexture(const char* locator);

    /// Direct pixel access (32-bit ARGB); null when there is no picture. With part set the
    /// pointer starts at the source rectangle's top-left corner.
    std::uint32_t* Lock(int* pitchBytes = nullptr);
    void Unlock();

    /// Stores value in slot index; -1 (and nothing changed) when index is outside 0..31.
    int SetSlot(int index, std::intptr_t value) { return m_slots.set(index, value); }
    /// The value in slot index; 0 when index is outside 0..31.
    std::intptr_t GetSlot(int index) const { return m_slots.get(index); }

    /// Draws the node with the device's driver; false when it was skipped.
    bool Draw(CVideoDevice* device, const IntRect* clip = nullptr);

    /// Appends an animation (the node owns it from now on).
    void AddAnimation(CNodeAnimation* animation);
    /// Removes and destroys one animation, or all when animation is null.
    void RemoveAnimation(CNodeAnimation* animation = nullptr);
    std::vector<CNodeAnimation*>& animations() { return m_animations; }

    bool isPainterBusy() const { return m_busy.load(std::memory_order_acquire); }
    /// A painter on another thread holds the picture while it writes (video decoding).
    void setPainterBusy(bool busy) { m_busy.store(busy, std::memory_order_release); }
    bool isReleaseWaiting() const { return m_releaseWait.load(std::memory_order_acquire); }
    void setReleaseWait(bool wait) { m_releaseWait.store(wait, std::memory_order_release); }

    /// Effective visibility: own flag and every parent's.
    bool isShown() const;
    bool hasPicture() const { return m_texture != nullptr; }
    /// Changes whenever the picture's pixels may have: a new picture, a lock, a blank repaint.
    /// Unique across nodes, so two frames' quads compare by it.
    std::uint64_t getPictureVersion() const { return m_pictureVersion; }
    irr::video::ITexture* getTexture() const { return m_texture; }

    // Plain fields the game, animations and the device write (defaults as constructed).
    bool m_visible = true;
    float m_x = 0.0f, m_y = 0.0f;          // anchor point in logical pixels (screen centre)
    float m_spin = 0.0f;                   // degrees added to rotation
    std::int32_t m_xAnchor = kAnchorCentre;
    std::int32_t m_yAnchor = kAnchorCentre;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    std::int32_t m_frame = 0;
    float m_gamma = 0.0f;
    bool m_useAlpha = false;
    float m_opacity = 0.0f;                // translucent only strictly between 0 and 1
    bool m_smooth = true;
    std::uint32_t m_tint = 0xFFFFFFFF;     // ARGB; alpha byte unused when drawing
    std::int32_t m_soundIndex = 0;
    float m_blinkPeriod = 0.0f;            // seconds; 0 = no blinking
    std::int64_t m_nextBlink = 0;          // clock microseconds of the next flip
    FrameFunction m_frameFunction = nullptr;
    CNode2D* m_parent = nullptr;
    bool m_over3D = true;
    bool m_flipA = false, m_flipB = false;
    std::int32_t m_cropLeft = 0, m_cropTop = 0, m_cropRight = 0, m_cropBottom = 0;
    std::uint32_t m_colourKey = 0xFFFF00FF;
    char m_name[kNameBytes] = {};
    IntRect m_sourceRect;
    IntRect m_drawnRect;
    PreDrawFunction m_preDraw = nullptr;
    std::int32_t m_pictureWidth = 0, m_pictureHeight = 0;
    std::int32_t m_pitch = 0;
    std::uint32_t* m_pixels = nullptr;
    NodeSlots m_slots;
    float m_rotation = 0.0f;               // 270 for texture pack entries stored turned
    bool m_part = false;
    bool m_shared = false;

private:
    void initDefaults();
    bool makeBlank(int width, int height);
    bool setPackEntry(const char* locator);
    bool setLoaded(const char* locator, const IntRect* sourceRect);

    /// Draws a held stage that may show the picture before its pixels change.
    void beforePictureChange() const;
    void touchPicture();

    irr::video::ITexture* m_texture = nullptr;
    std::uint64_t m_pictureVersion = 0;
    std::vector<CNodeAnimation*> m_animations;
    // Set by a painter thread while it writes the picture; the main thread waits on it.
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_releaseWait{false};
};

/// Forgets which shared pictures were colour-keyed; the video device calls it when its driver,
/// and every texture with it, goes.
void forgetColourKeyedTextures();
