// Frames drawn in gathered stages: damage between two frames' stage lists, the redraw of each
// damaged rectangle scissored into the stage's kept picture, and the partial present.
#include "graphics/CFrameCompositor.h"

#include "graphics/CQuadBatch.h"
#include "graphics/TextureOpacity.h"
#include "log/ErrorLog.h"

#include <irrlicht/irrlicht.h>

#include <utility>

using namespace irr;

namespace {

/// Opacity is read only for quads this large: they are the ones whose blending costs and that
/// hide what lies under them.
constexpr int kOpaqueMinimumSide = 128;

/// The stage whose opaque pictures hide the first stage: what they hide of its changes is not
/// drawn, only noted as stale.
constexpr int kHidingStage = 1;

constexpr int kLastStage = CFrameCompositor::kStageCount - 1;

bool isAxisAligned(const video::S3DVertex (&c)[4])
{
    return c[0].Pos.Y == c[1].Pos.Y && c[2].Pos.Y == c[3].Pos.Y && c[0].Pos.X == c[3].Pos.X && c[1].Pos.X == c[2].Pos.X;
}

bool fullAlpha(const video::S3DVertex (&c)[4])
{
    for (const video::S3DVertex& v : c)
        if (v.Color.getAlpha() != 255)
            return false;
    return true;
}

} // namespace

CFrameCompositor::CFrameCompositor(CQuadBatch& batch)
    : m_batch(batch), m_previousScene(std::make_unique<Scene3DState>()), m_currentScene(std::make_unique<Scene3DState>())
{
    for (auto& lists : m_lists)
        lists = std::make_unique<StageLists>();
}

CFrameCompositor::~CFrameCompositor() = default;

void CFrameCompositor::open(video::IVideoDriver* driver, scene::ISceneManager* scene, int width, int height, bool keepPictures)
{
    m_driver = driver;
    m_scene = scene;
    m_screen = {0, 0, width, height};
    if (keepPictures)
        m_buffers.create(width, height);
    for (auto& lists : m_lists) {
        lists->previous->clear();
        lists->current->clear();
    }
    *m_previousScene = Scene3DState{};
    m_hiding.clear();
    m_hidingBefore.clear();
    m_stale.reset(m_screen);
    m_unsaved.reset(m_screen);
    m_held = false;
    m_wholeNext = true;
}

void CFrameCompositor::close()
{
    if (m_driver)
        m_buffers.destroy();
    m_driver = nullptr;
    m_scene = nullptr;
    forgetTextureOpacity();
}

bool CFrameCompositor::isPartialFrame() const
{
    return m_buffers.isReady();
}

void CFrameCompositor::beginFrame(std::uint32_t clearColour, int activeLayer, std::uint32_t frameNumber)
{
    m_partialFrame = isPartialFrame();
    if (clearColour != m_clearColour || activeLayer != m_activeLayer)
        m_wholeNext = true;
    m_clearColour = clearColour;
    m_activeLayer = activeLayer;
    m_frameNumber = frameNumber;
    m_hidingBefore = m_hiding;
    for (DamageRegion& damage : m_damage)
        damage.reset(m_screen);
}

void CFrameCompositor::beginStage(int stage)
{
    m_stage = stage;
    StageLists& lists = *m_lists[stage];
    std::swap(lists.previous, lists.current);
    lists.current->clear();
    lists.current->clearOverflow();
    if (stage == kHidingStage)
        m_hiding.clear();
}

void CFrameCompositor::addQuad(video::ITexture* texture, std::uint64_t pictureVersion, const video::S3DVertex (&corners)[4],
                               bool mayBeOpaque)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.quad.texture = texture;
    item.quad.pictureVersion = pictureVersion;
    for (int i = 0; i < 4; ++i)
        item.quad.corners[i] = corners[i];
    item.bounds = quadBounds(corners);
    item.quad.axisAligned = isAxisAligned(corners);
    const bool mayHide = mayBeOpaque && item.bounds.width() >= kOpaqueMinimumSide && item.bounds.height() >= kOpaqueMinimumSide;
    item.quad.opaque = mayHide && fullAlpha(corners) && isTextureOpaque(texture);
    m_lists[m_stage]->current->add(item);
    if (m_stage == kHidingStage && mayHide)
        noteHidingQuad(texture, corners);
}

void CFrameCompositor::noteHidingQuad(video::ITexture* texture, const video::S3DVertex (&corners)[4])
{
    const SeeThroughRows* rows = textureSeeThrough(texture);
    HidingQuad quad;
    if (rows != nullptr && makeHidingQuad(corners, *rows, quad))
        m_hiding.add(quad);
}

void CFrameCompositor::addScene()
{
    m_currentScene->capture(m_scene, m_screen, m_frameNumber);
    if (m_currentScene->isEmpty() && m_previousScene->isEmpty())
        return;
    DrawItem item;
    item.kind = DrawItem::Kind::Scene3D;
    item.bounds = m_currentScene->bounds();
    m_lists[m_stage]->current->add(item);
    addSceneDamage(*m_previousScene, *m_currentScene, m_damage[m_stage]);
    std::swap(m_previousScene, m_currentScene);
}

// A stage's damage: the stage below it, whatever of its own items changed, or all of it.
void CFrameCompositor::stageDamage(int stage)
{
    DamageRegion& damage = m_damage[stage];
    if (stage > 0)
        damage.add(m_damage[stage - 1]);
    const StageLists& lists = *m_lists[stage];
    if (m_wholeNext || !m_partialFrame || lists.current->isOverflowed() || lists.previous->isOverflowed())
        damage.addScreen();
    else
        addListDamage(*lists.previous, *lists.current, damage);
}

void CFrameCompositor::holdStage()
{
    stageDamage(0);
    if (!m_partialFrame) {
        drawRect(0, m_screen, false);
        return;
    }
    if (m_check)
        drawReference(0);
    m_held = true;
    if (m_wholeNext || !m_holding)
        drawHeldStage();
}

void CFrameCompositor::drawHeldStage(const video::ITexture* picture)
{
    if (!m_held || (picture != nullptr && !holdsPicture(picture)))
        return;
    m_held = false;
    m_damage[0].add(m_stale);
    m_stale.reset(m_screen);
    drawFirstStage();
}

bool CFrameCompositor::holdsPicture(const video::ITexture* picture) const
{
    const FrameDrawList& items = *m_lists[0]->current;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == DrawItem::Kind::Quad && items[i].quad.texture == picture)
            return true;
    return false;
}

void CFrameCompositor::drawFirstStage()
{
    const DamageRegion& damage = m_damage[0];
    for (int i = 0; i < damage.count(); ++i)
        drawRect(0, damage[i], true);
    m_buffers.endScissor();
    m_buffers.save(0, damage);
}

// Drawn after the first stage's per-frame functions, the first stage is what was gathered: they
// changed nothing it shows, or it would have been drawn before (drawHeldStage). The scene is
// captured again to make sure; a scene changed behind the device's back turns holding off.
void CFrameCompositor::clipFirstStage()
{
    DamageRegion& damage = m_damage[0];
    m_heldScene.capture(m_scene, m_screen, m_frameNumber);
    if (!(m_heldScene == *m_previousScene)) {
        logError("GEng", "The 3D scene changed while its drawing was held; frames are drawn without holding");
        m_holding = false;
        damage.add(m_stale);
        m_stale.reset(m_screen);
        return;
    }
    if (!(m_hiding == m_hidingBefore))
        damage.add(m_stale);
    DamageRegion visible;
    visible.reset(m_screen);
    for (int i = 0; i < damage.count(); ++i) {
        const IntRect shown = m_hiding.visibleBounds(damage[i]);
        if (!(shown == damage[i]))
            m_stale.add(damage[i]);
        if (!isEmptyRect(shown))
            visible.add(shown);
    }
    damage = visible;
}

void CFrameCompositor::drawStage()
{
    const int stage = m_stage;
    if (stage == kHidingStage && m_held) {
        m_held = false;
        clipFirstStage();
        drawFirstStage();
    }
    stageDamage(stage);
    if (!m_partialFrame) {
        drawRect(stage, m_screen, false);
        return;
    }
    const DamageRegion& damage = m_damage[stage];
    if (stage == kLastStage && drawsAnything(damage)) {
        m_buffers.save(kLastStage - 1, m_unsaved);
        m_unsaved.reset(m_screen);
    }
    if (m_check)
        drawReference(stage);
    for (int i = 0; i < damage.count(); ++i)
        drawRect(stage, damage[i], true);
    m_buffers.endScissor();
    if (stage == kLastStage - 1)
        m_unsaved.add(damage);
    else if (stage < kLastStage)
        m_buffers.save(stage, damage);
}

// The last stage leaves the back buffer as the stage below drew it where that stage drew this
// frame and nothing of its own meets.
bool CFrameCompositor::drawsAnything(const DamageRegion& damage) const
{
    const FrameDrawList& items = *m_lists[kLastStage]->current;
    for (int i = 0; i < damage.count(); ++i) {
        if (!drawnBelow(kLastStage, damage[i]))
            return true;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (rectsOverlap(items[k].bounds, damage[i]))
                return true;
    }
    return false;
}

// Inside rect: the stage below (a clear for the first stage; its kept picture unless it drew
// there this frame), then every item that touches rect, from the last one that hides all before
// it.
void CFrameCompositor::drawRect(int stage, const IntRect& rect, bool partial)
{
    const FrameDrawList& items = *m_lists[stage]->current;
    const int cover = lastCover(items, rect);
    if (partial) {
        if (stage > 0 && cover < 0 && !drawnBelow(stage, rect))
            m_buffers.restore(stage - 1, rect);
        m_buffers.scissor(rect);
        if (stage == 0)   // the depth always, for the 3D scene drawn later
            m_driver->beginScene(cover < 0, true, video::SColor(m_clearColour));
    }
    m_batch.begin();
    for (std::size_t i = cover < 0 ? 0 : static_cast<std::size_t>(cover); i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (!rectsOverlap(item.bounds, rect))
            continue;
        if (item.kind == DrawItem::Kind::Scene3D) {
            m_batch.flush();
            m_scene->drawAll();
        } else {
            m_batch.add(m_driver, item.quad.texture, item.quad.corners, item.quad.opaque);
        }
    }
    m_batch.end();
}

// The back buffer holds what the stage below drew this frame: there it need not be restored.
bool CFrameCompositor::drawnBelow(int stage, const IntRect& rect) const
{
    const DamageRegion& below = m_damage[stage - 1];
    for (int i = 0; i < below.count(); ++i)
        if (rectContains(below[i], rect))
            return true;
    return false;
}

int CFrameCompositor::lastCover(const FrameDrawList& items, const IntRect& rect) const
{
    for (std::size_t i = items.size(); i-- > 0;) {
        const DrawItem& item = items[i];
        if (item.kind == DrawItem::Kind::Quad && coversRect(item.quad, rect))
            return static_cast<int>(i);
    }
    return -1;
}

// An opaque, upright quad hides every pixel whose centre it holds: with whole-pixel corners,
// those of its rectangle.
bool CFrameCompositor::coversRect(const DrawQuad& quad, const IntRect& rect) const
{
    if (!quad.opaque || !quad.axisAligned)
        return false;
    const video::S3DVertex (&c)[4] = quad.corners;
    const float left = std::min(c[0].Pos.X, c[1].Pos.X), right = std::max(c[0].Pos.X, c[1].Pos.X);
    const float top = std::min(c[0].Pos.Y, c[3].Pos.Y), bottom = std::max(c[0].Pos.Y, c[3].Pos.Y);
    return left <= static_cast<float>(rect.left) && right >= static_cast<float>(rect.right) &&
           top <= static_cast<float>(rect.top) && bottom >= static_cast<float>(rect.bottom) &&
           left == static_cast<float>(static_cast<int>(left)) && top == static_cast<float>(static_cast<int>(top)) &&
           right == static_cast<float>(static_cast<int>(right)) && bottom == static_cast<float>(static_cast<int>(bottom));
}

bool CFrameCompositor::setRedrawCheck(bool on)
{
    m_check = on && m_buffers.createCheckSlots();
    m_checkedFrames = m_mismatchedFrames = 0;
    return m_check || !on;
}

// On the back buffer, like the frame itself: the driver rasterises an off-screen buffer a hair
// apart, so the whole picture is drawn there and only kept in the check's slots.
void CFrameCompositor::drawReference(int stage)
{
    m_buffers.save(CStageBuffers::kCheckTemporary, m_screen);
    if (stage == 0)
        m_driver->beginScene(true, true, video::SColor(m_clearColour));
    else
        m_buffers.restore(stage == 1 ? CStageBuffers::kCheckStage0 : CStageBuffers::kCheckStage1, m_screen);
    drawRect(stage, m_screen, false);
    if (stage + 1 < kStageCount)
        m_buffers.save(stage == 0 ? CStageBuffers::kCheckStage0 : CStageBuffers::kCheckStage1, m_screen);
    else
        m_buffers.readBack(m_reference);
    m_buffers.restore(CStageBuffers::kCheckTemporary, m_screen);
}

void CFrameCompositor::compareWithReference()
{
    m_buffers.readBack(m_drawn);
    ++m_checkedFrames;
    if (m_drawn != m_reference)
        ++m_mismatchedFrames;
}

void CFrameCompositor::presentPartial()
{
    if (m_check)
        compareWithReference();
    const DamageRegion& damage = m_damage[kStageCount - 1];
    for (int i = 0; i < damage.count(); ++i)
        m_buffers.present(damage[i]);
}
