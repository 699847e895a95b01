// What the player sees of Dode Vudu: the title and the wheel's ring grow in, nine prize tiles
// fly in one after another and take their places round the ring, a white highlight runs round
// with a tink at every step, Start slows it to a stop on the prize, and the tiles are flung off
// the screen.
#include "app/features/CashGrabState.h"

#include "app/GameContext.h"
#include "app/features/FeaturePart.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "engine/CEngine.h"
#include "engine/CRandom.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "media/PackageSettings.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStartLine = 7;
constexpr int kTurnDegrees = 4;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

constexpr std::uint32_t kGrey96 = 0x60606060u;
constexpr std::uint32_t kGrey128 = 0x80808080u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kHighlightScale = 1.25f;

// The tiles enter along this line from off the left edge, then take their places on the wheel.
constexpr Vec3 kEntryStart{ -100.0f, 134.0f, 0.0f };
constexpr Vec3 kEntryEnd{ 512.0f, 134.0f, 0.0f };
constexpr float kEntrySeconds = 0.25f, kEntryStagger = 0.125f, kPlaceSeconds = 0.5f;
constexpr float kTileStartScale = 0.125f;

// The fling: every tile rises and falls alike; its side, sideways speed and spin are drawn.
constexpr float kFlingSide = 0.6f;
constexpr float kFlingMaxVx = 7.0f;
constexpr float kFlingVy = 22.0f, kFlingDy = 3.1f, kFlingLimitY = -24.0f;
constexpr float kFlingMaxExtraSpin = 8.0f, kFlingSpin = 20.0f;
constexpr float kFadeSeconds = 2.0f;
constexpr float kFaded = 0.001f;

// The game's one window: a tile wholly outside it has left the screen.
constexpr float kWindowWidth = 1024.0f, kWindowHeight = 1536.0f;

void clearFling(CNode2D& node)
{
    node.m_frameFunction = nullptr;
    node.SetSlot(0, 0);
}

bool hasLeftWindow(const CNode2D& node)
{
    const float reach = static_cast<float>(std::max(node.m_pictureWidth, node.m_pictureHeight)) * std::max(node.m_scaleX, node.m_scaleY);
    return node.m_x < -reach || node.m_x > kWindowWidth + reach || node.m_y < -reach || node.m_y > kWindowHeight + reach;
}

// The per-frame function of a flung tile: it flies by its record in slot 0 until it has left
// the screen, then hides, drops its record and ends.
bool tileFlingFrame(CNode2D* node)
{
    auto* fling = reinterpret_cast<TileFling*>(node->GetSlot(0));
    if (fling == nullptr)
        return false;
    TileFling& f = *fling;
    node->m_x -= f.vx - f.dx;
    node->m_y -= f.vy - f.dy;
    if ((f.limitX <= 0.0f && f.vx > f.limitX) || (f.limitX > 0.0f && f.vx < f.limitX))
        f.vx -= f.dx;
    if ((f.limitY <= 0.0f && f.vy > f.limitY) || (f.limitY > 0.0f && f.vy < f.limitY))
        f.vy -= f.dy;
    node->m_spin = std::fmod(node->m_spin + f.spin, 360.0f);
    node->m_scaleX += f.scaleStep;
    node->m_scaleY += f.scaleStep;
    if (f.playAnimations)
        PlayAnimations(node, -1, -1, 1);
    if (!hasLeftWindow(*node))
        return true;
    node->m_visible = false;
    node->RemoveAnimation(nullptr);
    node->SetSlot(0, 0);
    return false;
}

} // namespace

// Looked up afresh: the scene may be gone already, and then no tile can point here.
CashGrabState::~CashGrabState()
{
    std::array<CNode2D*, kDodeVuduWheelTiles> tiles{};
    for (int k = 0; k < kDodeVuduWheelTiles; ++k)
        tiles[static_cast<std::size_t>(k)] = findImage("CashGrab#WheelItems", k);
    releaseTiles(tiles);
}

// The deal, in one frame: title, ring and tiles fly in; the wheel waits 1 s.
void CashGrabState::enter()
{
    lookUp();
    releaseTiles(m_scene.tiles);
    showTitleAndPolo();
    m_angle = 0.0f;
    m_deal = dealCashGrabWheel(plannedPartPrize(m_game.game().feature), m_game.rules());
    dealTiles();
    m_forward = m_game.rules().random(2) != 0;
    m_highlight = 0;
    m_stepsDone = 0;
    m_stepInterval = kTurnSeconds;
    m_stepTimer.expireNow();
    m_game.shell().setLamps(0, { 1, 3, 4, 6, 2, 7 });
    m_phase.start(kReadySeconds);
    m_win = 0;
    m_step = Step::Ready;
}

PlayState CashGrabState::step()
{
    switch (m_step) {
    case Step::Ready:   m_step = waitToTurn(); break;
    case Step::Turning: m_step = turn(); break;
    case Step::Slowing: m_step = slowDown(); break;
    case Step::Stopped: m_step = stop(); break;
    case Step::Showing: m_step = m_phase.expired() ? Step::End : Step::Showing; break;
    case Step::End:     return finish();
    }
    return PlayState::CashGrab;
}

void CashGrabState::lookUp()
{
    m_scene.title = findImage("CashGrab#Title");
    m_scene.polo = findImage("CashGrab#Polo");
    m_scene.wellDone = findImage("Generic#WellDone");
    for (int k = 0; k < kDodeVuduWheelTiles; ++k)
        m_scene.tiles[static_cast<std::size_t>(k)] = findImage("CashGrab#WheelItems", k);
    m_scene.tink = findSound("Sound#Tinkg");
    m_scene.missCoin = findSound("Sound#CashGrab_MissCoin");
    m_scene.cashWin = findSound("Sound#Torbelle_CashWin");
    m_scene.gameOver = findSound("Sound#CashGrab_GameOver");
    m_scene.music = findSound("Sound#CashGrabMusic");
}

void CashGrabState::showTitleAndPolo()
{
    if (CNode2D* title = m_scene.title) {
        clearAnimations(title);
        showNode(title, true);
        placeNode(title, kDodeVuduCentreX, kDodeVuduCentreY);
        animateValue(title, kAnimScale, title->m_scaleX, 0.5f, 1.5f, Blocking::Yes);
        animateTimer(title, kAnimDelay, 0.75f);
        animateValue(title, kAnimScale, 0.5f, 0.65f, 0.5f);
        playAnimationsEachFrame(title);
    }
    showNode(findImage("Video#Display"), false);
    if (CNode2D* polo = m_scene.polo) {
        clearAnimations(polo);
        showNode(polo, true);
        placeNode(polo, kDodeVuduCentreX, kDodeVuduCentreY);
        polo->m_opacity = 0.001f;
        polo->m_scaleX = polo->m_scaleY = 1.4f;
        animateValue(polo, kAnimOpacity, 0.001f, 1.0f, 1.5f);
        animateValue(polo, kAnimScale, 0.1f, 1.4f, 1.5f);
        playAnimationsEachFrame(polo);
    }
}

// Each tile grows along the entry line, the later ones more slowly, then moves to its place.
void CashGrabState::dealTiles()
{
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        CNode2D* tile = m_scene.tiles[static_cast<std::size_t>(k)];
        if (tile == nullptr)
            continue;
        const DodeVuduTile& face = kDodeVuduTiles[static_cast<std::size_t>(m_deal.tiles[static_cast<std::size_t>(k)])];
        tile->SetImage(face.texture, GetPackagePassword());
        tile->m_opacity = 0.0f;
        tile->m_blinkPeriod = 0.0f;
        tile->m_visible = true;
        tile->m_spin = 0.0f;
        tile->m_scaleX = tile->m_scaleY = kTileStartScale;
        tile->m_tint = kGrey96;
        const float seconds = kEntrySeconds + kEntryStagger * static_cast<float>(k);
        const float angle = (m_angle + kDodeVuduTileDegrees * static_cast<float>(k)) * kDegreesToRadians;
        const Vec3 place{ kDodeVuduCentreX + kDodeVuduRadius * std::cos(angle), kDodeVuduCentreY + kDodeVuduRadius * std::sin(angle), 0.0f };
        placeNode(tile, kEntryStart.x, kEntryStart.y);
        animateValue(tile, kAnimScale, kTileStartScale, 1.0f, seconds);
        animateMove(tile, kEntryStart, kEntryEnd, seconds, Blocking::Yes);
        animateMove(tile, kEntryEnd, place, kPlaceSeconds);
        playAnimationsEachFrame(tile);
    }
}

// Step 1: the tiles are still coming in; after 1 s Start lights and the wheel turns.
CashGrabState::Step CashGrabState::waitToTurn()
{
    if (!m_phase.expired())
        return Step::Ready;
    m_game.shell().setLamps(1, { kStartLine });
    m_minimumSpin.start(kMinimumSpinSeconds);
    m_startLatch = !m_input.held(kStartLine);
    m_decision.start(kDecisionSeconds);
    return Step::Turning;
}

// Step 2: a press counts once the wheel has turned a moment and only if Start was let go
// since it began; 15 s without one slows the wheel by itself.
CashGrabState::Step CashGrabState::turn()
{
    if (!m_input.held(kStartLine))
        m_startLatch = true;
    const bool stopped = m_minimumSpin.expired() && m_startLatch && m_input.pressed(kStartLine);
    if (stopped || m_decision.expired()) {
        m_game.shell().setLamps(0, { kStartLine });
        playSound(m_scene.missCoin);
        m_stepsDone = 0;
        return Step::Slowing;
    }
    if (m_stepTimer.expired()) {
        turnWheel(static_cast<float>(kTurnDegrees));
        placeTiles(kGrey128);
        playSound(m_scene.tink);
        moveHighlight();
        m_stepTimer.start(kTurnSeconds);
    }
    return Step::Turning;
}

// Step 3: each step turns the wheel less and waits longer; the eighteenth names the win.
CashGrabState::Step CashGrabState::slowDown()
{
    if (!m_stepTimer.expired())
        return Step::Slowing;
    turnWheel(static_cast<float>((kDodeVuduSlowingSteps - m_stepsDone) / 4));
    placeTiles(kGrey96);
    m_stepInterval += kTurnSeconds;
    ++m_stepsDone;
    if (m_stepsDone < kDodeVuduSlowingSteps) {
        playSound(m_scene.tink);
        moveHighlight();
        m_stepTimer.start(m_stepInterval);
        return Step::Slowing;
    }
    playSound(m_scene.cashWin);
    m_win = highlightedValue();
    m_game.keeper().featurePartDecided(m_win);
    return Step::Stopped;
}

// Step 4: a win shows "well done" in the title's place for 1.5 s; Lose goes straight on.
CashGrabState::Step CashGrabState::stop()
{
    if (m_win <= 0)
        return Step::Showing;
    CNode2D* wellDone = m_scene.wellDone;
    showNode(m_scene.title, false);
    if (wellDone) {
        clearAnimations(wellDone);
        showNode(wellDone, true);
        placeNode(wellDone, kDodeVuduCentreX, m_scene.title ? m_scene.title->m_y : kDodeVuduCentreY);
        animateValue(wellDone, kAnimScale, 1.0f, 0.75f, 0.25f);
        animateTimer(wellDone, kAnimHide, kWellDoneSeconds);
        playAnimationsEachFrame(wellDone);
    }
    m_phase.start(kWellDoneSeconds);
    return Step::Showing;
}

// The end, in one frame: the ring shrinks away, the tiles are flung, the win is counted.
PlayState CashGrabState::finish()
{
    if (CNode2D* polo = m_scene.polo) {
        showNode(polo, true);
        animateValue(polo, kAnimScale, polo->m_scaleX, 0.1f, 1.0f);
        animateValue(polo, kAnimOpacity, 1.0f, kFaded, 1.0f, Blocking::Yes);
        animateTimer(polo, kAnimHide, 0.0f);
        playAnimationsEachFrame(polo);
    }
    flingTiles();
    showNode(m_scene.title, false);
    fadeOutSound(m_scene.music, 1.0f);
    playSound(m_scene.gameOver);
    showNode(m_scene.wellDone, false);

    endFeaturePart(m_game.game().feature, m_win);
    m_game.flags().bankWinFigure += m_win;
    m_step = Step::Ready;
    return PlayState::FeatureAward;
}

// Every tile but the winner fades as it goes; each flies by its own record until it is off
// the screen, where its function clears the record again.
void CashGrabState::flingTiles()
{
    CRandom& random = CEngine::get().getRandom();
    float firstVx = 0.0f;
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        TileFling& f = m_flings[static_cast<std::size_t>(k)];
        const float side = random.random(2) != 0 ? kFlingSide : -kFlingSide;
        f.vx = random.randomReal(kFlingMaxVx);
        if (side < 0.0f)
            f.vx -= kFlingMaxVx;
        if (k == 0)
            firstVx = f.vx;
        f.vy = kFlingVy;
        f.dx = side;
        f.dy = kFlingDy;
        f.limitX = firstVx;
        f.limitY = kFlingLimitY;
        f.spin = random.randomReal(kFlingMaxExtraSpin) + kFlingSpin;
        f.scaleStep = 0.0f;
        f.playAnimations = true;
        CNode2D* tile = m_scene.tiles[static_cast<std::size_t>(k)];
        if (tile == nullptr)
            continue;
        clearAnimations(tile);
        if (k != m_highlight)
            animateValue(tile, kAnimOpacity, 1.0f, kFaded, kFadeSeconds);
        tile->SetSlot(0, reinterpret_cast<std::intptr_t>(&f));
        tile->m_frameFunction = tileFlingFrame;
    }
}

// Tiles still in flight from the last wheel are hidden and let go of their records.
void CashGrabState::releaseTiles(const std::array<CNode2D*, kDodeVuduWheelTiles>& tiles)
{
    for (CNode2D* tile : tiles)
        if (tile && tile->m_frameFunction == tileFlingFrame) {
            clearFling(*tile);
            tile->m_visible = false;
        }
}

void CashGrabState::turnWheel(float degrees)
{
    m_angle = std::fmod(m_angle + (m_forward ? degrees : -degrees) + 360.0f, 360.0f);
}

void CashGrabState::moveHighlight()
{
    m_highlight = m_forward ? (m_highlight + kDodeVuduWheelTiles - 1) % kDodeVuduWheelTiles : (m_highlight + 1) % kDodeVuduWheelTiles;
}

void CashGrabState::placeTiles(std::uint32_t otherTint)
{
    for (int k = 0; k < kDodeVuduWheelTiles; ++k) {
        CNode2D* tile = m_scene.tiles[static_cast<std::size_t>(k)];
        if (tile == nullptr)
            continue;
        const float angle = (m_angle + kDodeVuduTileDegrees * static_cast<float>(k)) * kDegreesToRadians;
        placeNode(tile, kDodeVuduCentreX + kDodeVuduRadius * std::cos(angle), kDodeVuduCentreY + kDodeVuduRadius * std::sin(angle));
        const bool lit = k == m_highlight;
        tile->m_scaleX = tile->m_scaleY = lit ? kHighlightScale : 1.0f;
        tile->m_tint = lit ? kWhite : otherTint;
    }
}

int CashGrabState::highlightedValue() const
{
    return kDodeVuduTiles[static_cast<std::size_t>(m_deal.tiles[static_cast<std::size_t>(m_highlight)])].value;
}
