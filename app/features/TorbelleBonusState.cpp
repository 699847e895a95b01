// What the player sees of the Torbelle bonus: the ring board zooms in on the top screen, a light
// races round the outer ring until Start stops it; a cash segment sends pound coins flying into
// the bank, an arrow bursts and moves play one ring in, an end segment closes the bonus.
#include "app/features/TorbelleBonusState.h"

#include "app/GameContext.h"
#include "app/features/FeaturePart.h"
#include "app/features/FeatureVideo.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "app/scene/GameLocators.h"
#include "app/scene/VideoDisplay.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CVideoDevice.h"
#include "media/CMediaLibrary.h"
#include "media/PackageSettings.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/features/TorbelleBoard.h"
#include "video/CVideoClip.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kStartLine = 7;
constexpr int kTopLayer = 30;
constexpr int kStopFrames = 2;           // frames the light rests on the segment before it counts
constexpr int kLongestScript = 12;       // spins a script may have at most, whatever it says
constexpr int kCoinPence = 100;
constexpr float kBlastScale = 0.5f;
constexpr float kCoinEndScale = 0.25f;
constexpr float kCoinEndOpacity = 0.25f;
constexpr float kEndPauseSeconds = 2.5f;
constexpr float kMusicFadeSeconds = 1.0f;

// The board frame copied into the display last (main thread), so a frame that stays is not
// copied again every game frame.
int g_boardFrameCopied = -1;

void copyBoardFrame(CNode2D& node, const CVideoClip& clip)
{
    if (clip.getFrameIndex() != g_boardFrameCopied && copyClipFrame(node, clip))
        g_boardFrameCopied = clip.getFrameIndex();
}

// The display's per-frame function while the board is up: a start request opens the board clip
// (not played: the bonus picks each frame itself); every game frame the frame chosen is drawn.
bool boardDisplayFrame(CNode2D* node)
{
    if (!node)
        return true;
    auto* clip = reinterpret_cast<CVideoClip*>(node->GetSlot(kVideoClipSlot));
    if (const auto locator = reinterpret_cast<const char*>(node->GetSlot(kVideoStartSlot))) {
        node->SetSlot(kVideoStartSlot, 0);
        node->m_visible = true;
        g_boardFrameCopied = -1;
        if (clip && clip->Open(locator, true, GetPackagePassword()))
            fitDisplayToClip(*node, *clip);
        showNode(findImage("GamePlayTitle"), false);
    }
    if (clip && clip->isOpen())
        copyBoardFrame(*node, *clip);
    return true;
}

const TorbelleSegment& segmentOf(int ring, int index)
{
    return torbelleRing(ring).segments[index];
}

} // namespace

TorbelleBonusState::TorbelleBonusState(GameContext& game, PlayInput& input)
    : m_game(game), m_input(input)
{
}

TorbelleBonusState::~TorbelleBonusState() = default;

void TorbelleBonusState::enter()
{
    lookUp();
    makeBlasts();
}

PlayState TorbelleBonusState::step()
{
    switch (m_step) {
    case Step::Open:     m_step = openBoard(); break;
    case Step::Intro:    m_step = intro(); break;
    case Step::Script:   m_step = drawScript(); break;
    case Step::Spin:     m_step = spin(); break;
    case Step::Arrow:    m_step = blast(); break;
    case Step::Pay:      m_step = pay(); break;
    case Step::End:      m_step = endSegment(); break;
    case Step::EndPause: return m_endPause.expired() ? done() : PlayState::TorbelleBonus;
    case Step::Done:     return done();
    }
    return PlayState::TorbelleBonus;
}

void TorbelleBonusState::lookUp()
{
    m_scene.display = findImage("Video#Display");
    m_scene.clip = displayClip(m_scene.display);
    m_scene.bank = findImage("Glass#Bank");
    m_scene.coinCount = std::min(kMostCoins, static_cast<int>(CMediaLibrary::get().CountOf("£1Coin#Flat")));
    for (int i = 0; i < m_scene.coinCount; ++i)
        m_scene.coins[static_cast<std::size_t>(i)] = findImage("£1Coin#Flat", i);
    m_scene.pressStart = findSound("Sound#Torbelle_PressStart");
    m_scene.spinStopping = findSound("Sound#Torbelle_SpinStopping");
    m_scene.arrow = findSound("Sound#Torbelle_Arrow");
    m_scene.cashWin = findSound("Sound#Torbelle_CashWin");
    m_scene.spin = findSound("Sound#Torbelle_Spin");
    m_scene.end = findSound("Sound#Torbelle_End");
    m_scene.lose = findSound("Sound#ReelGambleLose");
    m_scene.music = findSound("Sound#TorbelleMusic");
}

void TorbelleBonusState::makeBlasts()
{
    if (m_blasts[0] || !m_scene.display || !CVideoDevice::get().isCreated())
        return;
    char locator[64];
    for (int i = 0; i < kBlastFrames; ++i) {
        std::snprintf(locator, sizeof locator, GameLocators::kBlastFrameFormat, i + 1);
        auto node = std::make_unique<CNode2D>(locator);
        node->m_visible = false;
        node->m_scaleX = node->m_scaleY = kBlastScale;
        AddToLayer(node.get(), kTopLayer);
        m_blasts[static_cast<std::size_t>(i)] = std::move(node);
    }
}

// Step 0, one frame: the board on the display; a repeat part skips the intro.
TorbelleBonusState::Step TorbelleBonusState::openBoard()
{
    m_total = 0;
    m_headlessIntroFrame = 0;
    if (m_scene.clip)
        m_scene.clip->setLoop(false);
    if (CNode2D* display = m_scene.display) {
        display->SetSlot(kVideoStartSlot, reinterpret_cast<std::intptr_t>(GameLocators::kTorbelleBoardClip));
        display->m_frameFunction = boardDisplayFrame;
        boardDisplayFrame(display);
    }
    return m_game.game().feature.partIndex > 0 ? Step::Script : Step::Intro;
}

// Step 1: the intro, one clip frame a game frame; a board that is missing or short ends it.
TorbelleBonusState::Step TorbelleBonusState::intro()
{
    CVideoClip* clip = m_scene.clip;
    if (!clip)
        return ++m_headlessIntroFrame >= std::min<int>(kIntroFrames, headlessClipFrames(GameLocators::kTorbelleBoardClip))
                   ? Step::Script
                   : Step::Intro;
    if (clip->isFinished() || clip->getFrameIndex() >= kIntroFrames)
        return Step::Script;
    clip->Step();
    return Step::Intro;
}

// Step 2, one frame: a script of the target's total, never the last one played.
TorbelleBonusState::Step TorbelleBonusState::drawScript()
{
    GameRecord& game = m_game.game();
    const FeatureRecord& feature = game.feature;
    m_plan = planTorbelle(plannedPartPrize(feature), m_game.rules().jackpotValue(), game.lastTorbelleScript, m_game.rules());
    if (m_plan.script >= 0)
        game.lastTorbelleScript = m_plan.script;
    // The script pays its target whatever the player presses: the part's win is decided here.
    m_game.keeper().featurePartDecided(m_plan.target);
    m_ring = 0;
    m_position = 0;
    m_stopping = false;
    m_game.shell().setLamps(1, { kStartLine });
    return startSpin();
}

TorbelleBonusState::Step TorbelleBonusState::startSpin()
{
    m_spinTimer.start(kSpinSeconds);
    loopSound(m_scene.spin);
    return Step::Spin;
}

// Step 3: a random segment of the ring lights every frame until Start; then the light rests on
// the script's segment for a moment and the segment counts.
TorbelleBonusState::Step TorbelleBonusState::spin()
{
    const TorbelleScript* played = script();
    if (!played || m_position >= kLongestScript || m_position >= played->spins)
        return finishScript();
    if (m_stopping)
        return stopOnScript();
    const TorbelleRing& ring = torbelleRing(m_ring);
    int frame = ring.segments[m_game.rules().random(static_cast<std::uint32_t>(ring.count))].frame;
    if (m_spinTimer.expired())
        m_input.inject(kStartLine);
    if (m_input.pressed(kStartLine)) {
        stopSound(m_scene.spin);
        playSound(m_scene.pressStart);
        m_stopping = true;
        m_stopCounter = 0;
        frame = segmentOf(m_ring, played->segments[static_cast<std::size_t>(m_position)]).frame;
    }
    showBoardFrame(frame);
    return Step::Spin;
}

TorbelleBonusState::Step TorbelleBonusState::stopOnScript()
{
    if (m_stopCounter == 0) {
        m_game.shell().setLamps(3, { kStartLine });
        playSound(m_scene.spinStopping);
    }
    if (m_stopCounter < kStopFrames) {
        ++m_stopCounter;
        return Step::Spin;
    }
    m_stopCounter = 0;
    m_stopping = false;
    return landed();
}

TorbelleBonusState::Step TorbelleBonusState::landed()
{
    const TorbelleSegment& segment = segmentOf(m_ring, script()->segments[static_cast<std::size_t>(m_position)]);
    if (segment.value == kTorbelleEnd) {
        // A target above every script's total is made up here, before the bonus closes.
        if (m_plan.remainder > 0)
            return startPaying(m_plan.remainder, segment.x, segment.y, Step::End);
        return Step::End;
    }
    if (segment.value == kTorbelleArrow) {
        playSound(m_scene.arrow);
        m_game.shell().setLamps(1, { kStartLine });
        if (CNode2D* first = m_blasts[0].get()) {
            placeNode(first, static_cast<float>(segment.x), static_cast<float>(segment.y));
            first->m_visible = true;
        }
        m_blastShown = 1;
        return Step::Arrow;
    }
    return startPaying(segment.value, segment.x, segment.y, Step::Spin);
}

// Step 4: the blast plays its 15 pictures at the arrow, then the next spin is one ring in.
TorbelleBonusState::Step TorbelleBonusState::blast()
{
    CNode2D* shown = m_blasts[static_cast<std::size_t>(m_blastShown - 1)].get();
    if (m_blastShown >= kBlastFrames) {
        showNode(shown, false);
        ++m_position;
        ++m_ring;
        return startSpin();
    }
    CNode2D* next = m_blasts[static_cast<std::size_t>(m_blastShown)].get();
    if (shown && next) {
        placeNode(next, shown->m_x, shown->m_y);
        next->m_visible = true;
        shown->m_visible = false;
    }
    ++m_blastShown;
    return Step::Arrow;
}

TorbelleBonusState::Step TorbelleBonusState::startPaying(int value, int x, int y, Step after)
{
    playSound(m_scene.cashWin);
    m_remaining = value;
    m_coinInterval = kFirstCoinSeconds;
    m_payTimer.start(kFirstCoinSeconds);
    m_coinsUsed = 0;
    m_payX = x;
    m_payY = y;
    m_afterPay = after;
    return Step::Pay;
}

// Step 5: a pound at a time, each sooner than the one before; then on with the script.
TorbelleBonusState::Step TorbelleBonusState::pay()
{
    if (m_remaining > 0 && m_payTimer.expired()) {
        launchCoin(std::max(m_coinInterval, kShortestFlightSeconds));
        const int coin = std::min(kCoinPence, m_remaining);
        m_total += coin;
        m_game.flags().bankWinFigure += coin;
        m_remaining -= coin;
        m_payTimer.start(m_coinInterval);
        m_coinInterval /= kCoinSpeedUp;
    }
    if (m_remaining > 0)
        return Step::Pay;
    if (m_afterPay != Step::Spin)
        return m_afterPay;
    ++m_position;
    return startSpin();
}

// A coin flies from the segment into the bank glass, shrinking and fading; the scene's coins
// are used in turn, and a payment with more pounds than coins pays the rest unseen.
void TorbelleBonusState::launchCoin(float flightSeconds)
{
    if (m_coinsUsed >= m_scene.coinCount)
        return;
    CNode2D* coin = m_scene.coins[static_cast<std::size_t>(m_coinsUsed++)];
    if (!coin)
        return;
    clearAnimations(coin);
    coin->m_xAnchor = coin->m_yAnchor = kAnchorCentre;
    const Vec3 from{ static_cast<float>(m_payX), static_cast<float>(m_payY), 0.0f };
    const Vec3 to{ m_scene.bank ? m_scene.bank->m_x : from.x, m_scene.bank ? m_scene.bank->m_y : from.y, 0.0f };
    placeNode(coin, from.x, from.y);
    showNode(coin, true);
    coin->m_opacity = 0.0f;
    animateMove(coin, from, to, flightSeconds);
    animateValue(coin, kAnimScale, 1.0f, kCoinEndScale, flightSeconds);
    animateValue(coin, kAnimOpacity, 1.0f, kCoinEndOpacity, flightSeconds);
    animateTimer(coin, kAnimHide, flightSeconds);
    playAnimationsEachFrame(coin);
}

// Step 6, one frame: the end segment sounds and the music fades.
TorbelleBonusState::Step TorbelleBonusState::endSegment()
{
    playSound(m_scene.lose);
    m_endPause.start(kEndPauseSeconds);
    stopSound(m_scene.spin);
    playSound(m_scene.end);
    fadeOutSound(m_scene.music, kMusicFadeSeconds);
    m_game.shell().setLamps(0, { kStartLine });
    return Step::EndPause;
}

// A script that runs out without an end segment (or no script at all) still pays the target.
TorbelleBonusState::Step TorbelleBonusState::finishScript()
{
    stopSound(m_scene.spin);
    if (m_plan.remainder <= 0)
        return Step::Done;
    const int remainder = m_plan.remainder;
    const TorbelleSegment& centre = segmentOf(kTorbelleRings - 1, 0);
    m_plan.remainder = 0;
    return startPaying(remainder, centre.x, centre.y, Step::Done);
}

// Steps 7 and 255: the display has its own function back; the part's win goes to the award.
PlayState TorbelleBonusState::done()
{
    if (CNode2D* display = m_scene.display) {
        display->m_frameFunction = videoDisplayFrame;
        display->m_visible = false;
    }
    endFeaturePart(m_game.game().feature, m_total);
    m_step = Step::Open;
    return PlayState::FeatureAward;
}

const TorbelleScript* TorbelleBonusState::script() const
{
    if (m_plan.script < 0)
        return nullptr;
    return &torbelleScripts()[static_cast<std::size_t>(m_plan.script)];
}

void TorbelleBonusState::showBoardFrame(int frame)
{
    if (m_scene.clip && m_scene.clip->isOpen())
        m_scene.clip->Seek(frame);
}
