// The drawing of a frame in stages, each gathered before it is drawn: the active layer with the
// 3D scene, then layer 30, then layer 31. A stage's picture is kept from frame to frame; a frame
// draws again only the rectangles where something changed, and only those reach the screen.
#pragma once

#include "graphics/CStageBuffers.h"
#include "graphics/DamageRegion.h"
#include "graphics/FrameDrawList.h"
#include "graphics/HiddenArea.h"
#include "graphics/Scene3DState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace irr {
namespace video { class IVideoDriver; class ITexture; }
namespace scene { class ISceneManager; }
}
class CQuadBatch;

class CFrameCompositor {
public:
    static constexpr int kStageCount = CStageBuffers::kStageCount;

    explicit CFrameCompositor(CQuadBatch& batch);
    ~CFrameCompositor();

    /// Takes the driver's window as the screen; with keepPictures, kept pictures when its driver
    /// can present part of a frame. Otherwise every frame is drawn whole.
    void open(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* scene, int width, int height, bool keepPictures);
    void close();
    /// Whether the coming frame draws into kept pictures: only then must it not clear the window.
    bool isPartialFrame() const;
    /// The next frame draws and presents everything (the window lost its picture).
    void invalidate() { m_wholeNext = true; }

    /// Starts a frame; everything is drawn again when the clear colour or the active layer changed.
    void beginFrame(std::uint32_t clearColour, int activeLayer, std::uint32_t frameNumber);
    /// Gathers the stage's items from now on.
    void beginStage(int stage);
    /// A quad of the stage; mayBeOpaque when its picture never changes (a loaded one).
    void addQuad(irr::video::ITexture* texture, std::uint64_t pictureVersion, const irr::video::S3DVertex (&corners)[4],
                 bool mayBeOpaque);
    /// The 3D scene is drawn at this point of the stage.
    void addScene();
    /// Draws the stage where the frame changed (its kept picture), or whole. The second stage
    /// draws a held first stage before itself, where its own opaque pictures leave it visible.
    void drawStage();
    /// Ends the gathering of the first stage, whose drawing into the kept pictures waits for the
    /// second stage's gathering (drawn at once when the frame is drawn whole).
    void holdStage();
    /// Draws a held first stage now, where it changed and wherever its kept picture is out of
    /// date, as if nothing hid it. With a picture, only when the held stage draws it.
    void drawHeldStage(const irr::video::ITexture* picture = nullptr);
    /// Puts the frame's changes on the screen. Drawing whole, the caller presents (swaps).
    void presentPartial();
    /// Ends the frame, however it was presented.
    void endFrame() { m_wholeNext = false; }

    /// Tests: every frame drawn in parts is also drawn whole, each stage at its own moment, and
    /// the two pictures compared byte for byte. False when the check cannot run.
    bool setRedrawCheck(bool on);
    int getCheckedFrames() const { return m_checkedFrames; }
    int getMismatchedFrames() const { return m_mismatchedFrames; }

private:
    /// Last frame's items and this frame's; a new frame swaps the two without copying them.
    struct StageLists {
        FrameDrawList first, second;
        FrameDrawList* previous = &first;
        FrameDrawList* current = &second;
    };
    void stageDamage(int stage);
    /// Draws the first stage's damage into its kept picture.
    void drawFirstStage();
    /// Cuts the first stage's damage to what this frame's hiding pictures leave visible, adding
    /// what they hide of it to the stale part, and adds the stale part's visible bounds when
    /// the hiding pictures are not the ones it was left under.
    void clipFirstStage();
    bool holdsPicture(const irr::video::ITexture* picture) const;
    void noteHidingQuad(irr::video::ITexture* texture, const irr::video::S3DVertex (&corners)[4]);
    void drawRect(int stage, const IntRect& rect, bool partial);
    /// Whether the stage below drew all of rect this frame.
    bool drawnBelow(int stage, const IntRect& rect) const;
    /// Whether the last stage changes the back buffer anywhere in its damage.
    bool drawsAnything(const DamageRegion& damage) const;
    /// Index of the last item that hides everything before it inside rect; -1 when none does.
    int lastCover(const FrameDrawList& items, const IntRect& rect) const;
    bool coversRect(const DrawQuad& quad, const IntRect& rect) const;
    /// The check's whole redraw of the stage, leaving the back buffer as it found it.
    void drawReference(int stage);
    void compareWithReference();

    CQuadBatch& m_batch;
    irr::video::IVideoDriver* m_driver = nullptr;
    irr::scene::ISceneManager* m_scene = nullptr;
    CStageBuffers m_buffers;
    std::array<std::unique_ptr<StageLists>, kStageCount> m_lists;
    std::array<DamageRegion, kStageCount> m_damage;
    std::unique_ptr<Scene3DState> m_previousScene, m_currentScene;   // swapped each frame
    Scene3DState m_heldScene;             // the scene again when a held stage is drawn: unchanged
    HidingSet m_hiding, m_hidingBefore;   // the second stage's hiding pictures: this frame's, last frame's
    DamageRegion m_stale;                 // where the first stage's kept picture may be out of date
    // Where the second stage's kept picture is out of date: the last stage has drawn nothing
    // there since, so the back buffer holds it, saved once the last stage draws.
    DamageRegion m_unsaved;
    bool m_held = false;
    bool m_holding = true;                // off once a held stage found the scene changed
    IntRect m_screen;
    std::uint32_t m_clearColour = 0;
    int m_activeLayer = -1;
    std::uint32_t m_frameNumber = 0;
    int m_stage = 0;
    bool m_partialFrame = false;
    bool m_wholeNext = true;
    bool m_check = false;
    int m_checkedFrames = 0, m_mismatchedFrames = 0;
    std::vector<std::uint32_t> m_reference, m_drawn;
};
