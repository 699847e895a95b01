// The win's pieces on screen: pop-outs, shadows, the win plan panel and the gamble ladder.
#include "app/play/WinPresentation.h"

#include "app/play/PlayFlow.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CVideoDevice.h"
#include "presentation/GroupAction.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "presentation/TransientObjects.h"
#include "rules/RulesContext.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPopOutLayer = 30;
// One x per reel, left to right, indexed by reel number; kPopOutY is the height they all share.
constexpr std::array<float, kReelCount> kPopOutX{ 275.0f, 515.0f, 757.0f };
constexpr float kPopOutY = 1106.0f;

struct ShadowSweep {
    int which;       // reelShadow index
    float restY;     // where it starts and ends
    float sweptY;    // where it goes over the reels
};
// The two shadows close in on each other: at rest they are 540 apart (1368 and 828), over the
// reels 340 (1268 and 928).
constexpr std::array<ShadowSweep, 2> kShadowSweeps{{
    { 0, 1368.0f, 1268.0f },
    { 1,  828.0f,  928.0f },
}};
constexpr float kShadowX = 512.0f;
constexpr float kShadowMoveSeconds = 0.5f;
constexpr float kShadowStaySeconds = 1.0f;

constexpr float kRowBlinkSeconds = 0.125f;
constexpr float kPaidRowSeconds = 2.0f;

constexpr float kLadderY = 325.0f;
constexpr float kLadderBelowX = 312.0f;
constexpr float kLadderMiddleX = 512.0f;
constexpr float kLadderAboveX = 712.0f;
constexpr float kLadderBlinkSeconds = 0.125f;
// Serves both the slide and the fade in showTurn, so one sprite arrives just as the other is gone.
constexpr float kTurnMoveSeconds = 0.5f;

// With the first text ending at 400 and the second starting at 580, 180 stays free between them at
// any scale.
constexpr std::array<float, 2> kExchangeX{ 400.0f, 580.0f };
constexpr float kExchangeY = 1348.0f;
constexpr float kExchangeSmall = 0.18f;
constexpr float kExchangeBig = 0.5f;
constexpr float kExchangeMiddleX = 512.0f;
constexpr float kExchangeMiddleY = 475.0f;
constexpr std::array<const char*, 2> kExchangeThuds{ "Sound#Thud1", "Sound#Thud2" };

// An index outside the array gives nullptr instead of a bad read, so the ladder can ask for the
// neighbours of its end rungs. With the nine lit sprites, index 8 is the last that yields a node.
template <std::size_t N>
CNode2D* at(const std::array<CNode2D*, N>& nodes, int index)
{
    return index >= 0 && index < static_cast<int>(N) ? nodes[static_cast<std::size_t>(index)] : nullptr;
}

// Takes null because callers hand over what at() returned without testing it.
void setScale(CNode2D* node, float scale)
{
    if (!node)
        return;
    node->m_scaleX = scale;
    node->m_scaleY = scale;
}

// The flat sprite of the symbol pops, then swells and fades away by itself.
void popOutSymbol(int reel, int symbol, bool jackpot)
{
    const SymbolInfo* info = symbolInfo(symbol);
    if (!info || !CVideoDevice::get().getDriver())
        return;   // without a video device there are no pictures to make
    // No pointer is kept here: the node goes to the layer and the transient list, and its own last
    // animation destroys it.
    CNode2D* node = new CNode2D(info->spriteTexture);
    placeNode(node, kPopOutX[static_cast<std::size_t>(reel)], kPopOutY);
    node->m_visible = true;
    AddToLayer(node, kPopOutLayer);
    // Each pop blocks the next entry, so they run in turn: three times 0.15 s plus the 0.125 s
    // delay is 0.575 s before the swell begins.
    for (int pop = 0; pop < 3; ++pop)
        animateValue(node, kAnimScale, 0.8f, 0.5f, 0.15f, Blocking::Yes);
    animateTimer(node, kAnimDelay, 0.125f);
    if (jackpot) {
        // The swell does not block, so it runs together with the fade, and the blocking fade holds
        // back the destroy step. A jackpot symbol lives 0.575 + 6 s and any other 0.575 + 1.25 s,
        // inside the 10 s and 2 s that WinState::present allows. Lengthening these means checking
        // those timers too.
        animateValue(node, kAnimScale, 0.8f, 1.2f, 5.5f);
        animateValue(node, kAnimOpacity, 1.0f, 0.4f, 6.0f, Blocking::Yes);
    } else {
        animateValue(node, kAnimScale, 0.8f, 1.2f, 0.5f);
        animateValue(node, kAnimOpacity, 1.0f, 0.001f, 1.25f, Blocking::Yes);
    }
    animateTimer(node, kAnimDestroy, 0.0f);
    playAnimationsEachFrame(node);
    addTransient(node);
}

void sweepShadow(const ShadowSweep& sweep)
{
    CNode2D* shadow = reelShadow(sweep.which);
    if (!shadow)
        return;
    // Drops what is left of an earlier sweep, which would otherwise run ahead of this one. Out,
    // stay and back take 0.5 + 1 + 0.5 = 2 s, and StartingState::spin clears and hides the same
    // shadows when the next play begins.
    clearAnimations(shadow);
    showNode(shadow, true);
    const Vec3 rest{ kShadowX, sweep.restY, 0.0f };
    const Vec3 swept{ kShadowX, sweep.sweptY, 0.0f };
    animateMove(shadow, rest, swept, kShadowMoveSeconds, Blocking::Yes);
    animateTimer(shadow, kAnimDelay, kShadowStaySeconds);
    animateMove(shadow, swept, rest, kShadowMoveSeconds, Blocking::Yes);
    animateTimer(shadow, kAnimHide, 0.0f);
    playAnimationsEachFrame(shadow);
}

// The paid row flashes; the others go out one after another, the nearest last.
void flashPaidRow(const WinScene& scene, int winIndex)
{
    for (int row = 0; row < static_cast<int>(scene.rows.size()); ++row) {
        CNode2D* node = scene.rows[static_cast<std::size_t>(row)];
        if (!node)
            continue;
        clearAnimations(node);
        // Rows are counted in panel order, and the last one is the jackpot's, so the row number is
        // translated to a win index before it is compared.
        if (kLadderIndexes[static_cast<std::size_t>(row)] == winIndex) {
            setBlink(node, kRowBlinkSeconds);
            animateTimer(node, kAnimShow, kPaidRowSeconds);
        } else {
            // For win index 3, rows 2 and 4 go out after 0.20 s, row 1 after 0.15 s and row 0
            // after 0.10 s; from a distance of 4 on, the floor of 0.05 s applies.
            const float distance = static_cast<float>(std::abs(row - winIndex));
            animateTimer(node, kAnimHide, std::max(0.05f, 0.25f - 0.05f * distance));
        }
        playAnimationsEachFrame(node);
    }
}

// At their own places the two texts stand back to back, the first ending at its x and the
// second starting at its own, so that they never cover each other as they land from three times
// their size; in the middle a text is centred.
void placeExchangeText(CNode2D* text, int index, bool big)
{
    // This test also guards the index: pulseExchangeText gets its text from at(), so an index out
    // of range arrives as null and leaves before kExchangeX is read.
    if (text == nullptr)
        return;
    if (big) {
        text->m_xAnchor = kAnchorCentre;
        placeNode(text, kExchangeMiddleX, kExchangeMiddleY);
    } else {
        // The anchor is set on every call, because the big pose and flyExchangeText leave it at
        // the centre.
        text->m_xAnchor = index == 0 ? kAnchorRight : kAnchorLeft;
        placeNode(text, kExchangeX[static_cast<std::size_t>(index)], kExchangeY);
    }
    setScale(text, big ? kExchangeBig : kExchangeSmall);
}

} // namespace

// WinState calls this on entering and on resuming, before any other use of the scene, since the
// panel depends on the stake of the play. The scene owns nothing: it borrows the nodes, the sounds
// and the two group names.
void WinScene::lookUp(int stake)
{
    const StakeMedia& media = stakeMediaOf(stake);
    panelGroup = media.panelGroup;
    litGroup = media.litGroup;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = findImage(media.rowSprites, static_cast<int>(i));
    for (std::size_t i = 0; i < lit.size(); ++i)
        lit[i] = findImage(media.litSprites, static_cast<int>(i));
    for (std::size_t i = 0; i < exchangeTexts.size(); ++i)
        exchangeTexts[i] = findImage("ExchangeText", static_cast<int>(i));
    for (std::size_t i = 0; i < nudgeButtons.size(); ++i)
        nudgeButtons[i] = findImage("NudgeButton", static_cast<int>(i));
    exchangeButton = findImage("ExchangeButton");
    gambleButton = findImage("GambleButton");
    collectButton = findImage("CollectButton");
    gambleTitle = findImage("Winplan#Gamble");
    playTitle = findImage("GamePlayTitle");
    jackpotTune = findSound("Sound#JackpotReelWin");
    bigBang = findSound("Sound#BombExplode", 7);
    cashRegister = findSound("Sound#CashRegister");
    reelWin = findSound("Sound#ReelWin");
    gambleLoop = findSound("Sound#ReelGamble");
    gambleWon = findSound("Sound#ReelGambleWin");
    gambleLost = findSound("Sound#ReelGambleLose");
    gambleExchange = findSound("Sound#GambleExchange");
    cashWin = findSound("Sound#Torbelle_CashWin");
}

void presentLineWin(const WinScene& scene, RulesContext& rules, const WinInfo& line)
{
    const bool jackpot = line.winIndex == kRowJackpot;
    // A zero symbol only marks a reel that takes no part in the win; the picture itself comes from
    // the code the reel shows now.
    for (int reel = 0; reel < kReelCount; ++reel)
        if (line.symbol[static_cast<std::size_t>(reel)] != 0)
            popOutSymbol(reel, symbolOf(rules.codeAt(reel, -1)), jackpot);
    // The pop-outs stand where the line's faces were; the next step gives the faces back.
    const std::array<int, kReelCount> stops = rules.currentStops();
    for (int reel = 0; reel < kReelCount; ++reel)
        hideFace(reel, stops[static_cast<std::size_t>(reel)]);
    for (const ShadowSweep& sweep : kShadowSweeps)
        sweepShadow(sweep);
    flashPaidRow(scene, line.winIndex);
}

void dealExchangeTexts(const WinScene& scene)
{
    for (int i = 0; i < static_cast<int>(scene.exchangeTexts.size()); ++i) {
        CNode2D* text = scene.exchangeTexts[static_cast<std::size_t>(i)];
        resetNode(text);
        if (!text)
            continue;
        placeExchangeText(text, i, false);
        text->m_visible = true;
        // Slot 0 is a plain integer, here carrying the address of the sound's name for the
        // play-sound step. The name is a string literal, so it is still valid when the timer fires
        // 1.5 s later.
        text->SetSlot(0, reinterpret_cast<std::intptr_t>(kExchangeThuds[static_cast<std::size_t>(i)]));
        // Ends on the scale placeExchangeText has just set, so the landed text already has its
        // resting size.
        animateValue(text, kAnimScale, 3.0f, kExchangeSmall, 1.5f);
        animateValue(text, kAnimOpacity, 0.001f, 1.0f, 1.5f);
        animateTimer(text, kAnimPlaySound, 1.5f);   // the thud as the text lands
        playAnimationsEachFrame(text);
    }
}

// On rung 3 this uses lit sprites 3, 4 and 5 but panel rows 2, 3 and 4, because the lose lamp
// shifts the lit sprites by one. WinState::offerTurn resets the lit group first, so sprites of the
// previous rung do not stay on.
void showLadder(const WinScene& scene, int rung)
{
    CNode2D* below = at(scene.lit, rung);   // the lose lamp at rung 0
    CNode2D* middle = at(scene.lit, rung + 1);
    CNode2D* above = at(scene.lit, rung + 2);
    const std::array<std::pair<CNode2D*, float>, 3> places{ { { below, kLadderBelowX }, { middle, kLadderMiddleX }, { above, kLadderAboveX } } };
    for (const auto& [node, x] : places) {
        placeNode(node, x, kLadderY);
        setScale(node, 1.0f);
    }
    showNode(middle, true);
    // Below and above take turns: above blinks, below shows while above is hidden.
    showNode(above, true);
    setBlink(above, kLadderBlinkSeconds);
    // The lower sprite has no blink of its own: its frame function reads the partner from slot 0,
    // so it is hooked up only when both exist.
    if (below && above) {
        below->m_frameFunction = oppositeFrame;
        below->SetSlot(0, reinterpret_cast<std::intptr_t>(above));
    }

    // The panel has no row for losing, so on rung 0 the row above blinks without a partner.
    CNode2D* rowBelow = rung > 0 ? at(scene.rows, rung - 1) : nullptr;
    CNode2D* row = at(scene.rows, rung);
    CNode2D* rowAbove = at(scene.rows, rung + 1);
    showNode(row, true);
    // Steadies the row that markRung left blinking when another turn was to follow.
    setBlink(row, 0.0f);
    showNode(rowAbove, true);
    setBlink(rowAbove, kLadderBlinkSeconds);
    if (rowBelow && rowAbove) {
        rowBelow->m_frameFunction = oppositeFrame;
        rowBelow->SetSlot(0, reinterpret_cast<std::intptr_t>(rowAbove));
    }
}

// Called on every pass of WinState::decide while an exchange can be taken; the caller times the
// swap and passes the pose in. Setting the blink to 0 undoes the one restExchangeTexts gives on
// the other rungs.
void pulseExchangeText(const WinScene& scene, int index, bool big)
{
    CNode2D* text = at(scene.exchangeTexts, index);
    setBlink(text, 0.0f);
    showNode(text, true);
    placeExchangeText(text, index, big);
}

// Also brings back a text that was big in the middle when the rung was left. It does not make
// hidden texts visible; WinState::gamble does that itself.
void restExchangeTexts(const WinScene& scene, float blinkSeconds)
{
    for (int i = 0; i < static_cast<int>(scene.exchangeTexts.size()); ++i) {
        CNode2D* text = scene.exchangeTexts[static_cast<std::size_t>(i)];
        placeExchangeText(text, i, false);
        setBlink(text, blinkSeconds);
    }
}

// The flight lasts 2.5 s but WinState::exchange waits only 0.5 s, so it is still running when the
// payout comes. That is why payOut leaves the texts alone once an exchange is taken.
void flyExchangeText(const WinScene& scene, int index)
{
    showNode(at(scene.exchangeTexts, 1 - index), false);
    CNode2D* text = at(scene.exchangeTexts, index);
    if (!text)
        return;
    // The drop started by dealExchangeTexts may not have finished and would fight over scale and
    // opacity.
    clearAnimations(text);
    setBlink(text, 0.0f);
    showNode(text, true);
    text->m_xAnchor = kAnchorCentre;   // it spins about its centre
    placeNode(text, kExchangeMiddleX, kExchangeMiddleY);
    // Starts from the size and place of the big pose.
    animateValue(text, kAnimScale, kExchangeBig, 4.0f, 2.5f);
    animateValue(text, kAnimOpacity, 1.0f, 0.001f, 2.5f);
    animateValue(text, kAnimSpin, 0.0f, 359.0f, 0.5f);
    animateTimer(text, kAnimHide, 2.5f);
    playAnimationsEachFrame(text);
}

void showCollected(const WinScene& scene, int rung)
{
    resetGroup(scene.litGroup);
    CNode2D* sprite = at(scene.lit, rung + 1);
    placeNode(sprite, 384.0f, 300.0f);
    setScale(sprite, 1.0f);
    showNode(sprite, true);
    setBlink(sprite, kLadderBlinkSeconds);
    resetGroup(scene.panelGroup);
    CNode2D* row = at(scene.rows, rung);
    setBlink(row, kRowBlinkSeconds);
    // Lasts as long as the 1.5 s that WinState::collect waits before paying.
    animateTimer(row, kAnimShow, 1.5f);
    playAnimationsEachFrame(row);
}

// The rung is the one just played, so winTurn and loseTurn call this before they change it. From
// rung 3 a win brings lit sprite 5 in from x 712 and a loss sprite 3 from x 312; a loss on rung 0
// brings in the lose lamp.
void showTurn(const WinScene& scene, int rung, bool won)
{
    resetGroup(scene.litGroup);
    CNode2D* mover = at(scene.lit, won ? rung + 2 : rung);
    if (mover) {
        const Vec3 from{ won ? kLadderAboveX : kLadderBelowX, kLadderY, 0.0f };
        const Vec3 to{ kLadderMiddleX, kLadderY, 0.0f };
        showNode(mover, true);
        setScale(mover, 1.0f);
        if (won)
            animateValue(mover, kAnimScale, 1.0f, 1.125f, 0.25f);
        animateMove(mover, from, to, kTurnMoveSeconds);
        playAnimationsEachFrame(mover);
    }
    CNode2D* middle = at(scene.lit, rung + 1);
    showNode(middle, true);
    animateValue(middle, kAnimOpacity, 1.0f, 0.001f, kTurnMoveSeconds);
    playAnimationsEachFrame(middle);
}

// Takes the rung after the turn, unlike showTurn. A loss on rung 0 arrives as -1: the panel is
// reset and no row is marked.
void markRung(const WinScene& scene, int rung, bool turnFollows)
{
    resetGroup(scene.panelGroup);
    CNode2D* row = at(scene.rows, rung);
    if (!row)
        return;
    setBlink(row, kRowBlinkSeconds);
    // The blink is left running, since showLadder takes over the rows at the next offer.
    if (turnFollows)
        return;
    animateTimer(row, kAnimShow, 1.5f);
    playAnimationsEachFrame(row);
}
