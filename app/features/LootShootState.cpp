// What the player sees of Rovi Diraz: thirty-five £2 coins spin into a grid under the title,
// an offer lights some of them (the rest dim) while LEAVE IT and TAKE IT flash in turn, a left
// offer makes way for the next, and the coins of the offer taken spin their way down into the
// bank display, each adding its value there as it lands.
#include "app/features/LootShootState.h"

#include "app/GameContext.h"
#include "app/features/FeaturePart.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "app/scene/GameLocators.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "media/PackageSettings.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

#include <algorithm>

namespace {

constexpr int kStartLine = 7;
constexpr float kDimmed = 0.5f;
constexpr float kFaded = 0.001f;
constexpr float kTakeBlinkSeconds = 0.25f;
constexpr float kTitleSeconds = 0.5f;
constexpr float kTitleScale = 0.5f;
constexpr Vec3 kTitleFrom{ 512.0f, 200.0f, 0.0f }, kTitleTo{ 362.0f, 40.0f, 0.0f };
constexpr Vec3 kTwoPoundsFrom{ 712.0f, 400.0f, 0.0f }, kTwoPoundsTo{ 712.0f, 40.0f, 0.0f };

void flyIn(CNode2D* node, const Vec3& from, const Vec3& to)
{
    if (node == nullptr)
        return;
    clearAnimations(node);
    showNode(node, true);
    animateMove(node, from, to, kTitleSeconds);
    animateValue(node, kAnimScale, 1.0f, kTitleScale, kTitleSeconds);
    playAnimationsEachFrame(node);
    PlayAnimations(node, -1, -1, 0);
}

/// The coin's size as it shows: a texture pack entry stored turned has its sides swapped.
Vec3 uprightSize(const CNode2D& coin)
{
    const bool turned = coin.m_rotation != 0.0f;
    return { static_cast<float>(turned ? coin.m_pictureHeight : coin.m_pictureWidth),
             static_cast<float>(turned ? coin.m_pictureWidth : coin.m_pictureHeight), 0.0f };
}

void stopChoice(CNode2D* node)
{
    if (node == nullptr)
        return;
    node->m_blinkPeriod = 0.0f;
    node->m_visible = false;
    node->m_frameFunction = nullptr;
}

/// The face of a coin that carries more than £2, by what it carries.
int coinFaceOf(int value)
{
    return std::clamp(value / kRoviDirazCoinValue - 2, 0, GameLocators::kCoinFaces - 1);
}

} // namespace

// The grid, in one frame: the coins take their places and start to spin in, the titles fly up.
void LootShootState::enter()
{
    lookUp();
    m_spinFrames.load(GameLocators::kTwoPoundSpinFormat, GameLocators::kCoinSpinFrames);
    m_faces.load(GameLocators::kCoinFaceFormat, GameLocators::kCoinFaces);
    layOutGrid();
    m_stepTimer.expireNow();
    m_offersLeft = kRoviDirazOffers;
    ShellLink& shell = m_game.shell();
    shell.setLamps(0, { 1, 3, 4, 6, 2, 7 });
    shell.setLamps(1, { kStartLine });
    showNode(findImage("Video#Display"), false);
    showTitles();
    m_planPosition = static_cast<int>(m_game.rules().random(kRoviDirazOffers));
    m_totalTaken = 0;
    m_offer = LootShootCoins{};
    m_flying = {};
    m_choosing = false;
    m_step = Step::Offer;
}

PlayState LootShootState::step()
{
    spinCoinsIn();
    switch (m_step) {
    case Step::Offer:
        if (m_stepTimer.expired() && m_spinInFrame >= kSpinInFrames)
            m_step = makeOffer();
        break;
    case Step::Decision: m_step = decide(); break;
    case Step::Taking:   m_step = m_stepTimer.expired() ? flyCoins() : Step::Taking; break;
    case Step::Arrivals: m_step = countArrivals(); break;
    case Step::End:      return finish();
    }
    return PlayState::LootShoot;
}

bool LootShootState::isLeaveShowing() const
{
    return m_choosing && static_cast<int>(m_choice.elapsed() / kChoiceSeconds) % 2 == 0;
}

void LootShootState::lookUp()
{
    for (int i = 0; i < kRoviDirazCoins; ++i)
        m_scene.coins[static_cast<std::size_t>(i)] = findImage("£2Coin#Flat", i);
    m_scene.title = findImage("LootShoot#Title");
    m_scene.twoPounds = findImage("LootShoot#£2");
    m_scene.takeIt = findImage("LootShoot#TakeIt");
    m_scene.leaveIt = findImage("LootShoot#LeaveIt");
    m_scene.bank = findImage("Glass#Bank");
    m_scene.showCoins = findSound("Sound#LootShootShowCoins");
    m_scene.leave = findSound("Sound#LootShootLeave");
    m_scene.take = findSound("Sound#LootShootTake");
    m_scene.cashWin = findSound("Sound#Torbelle_CashWin");
    m_scene.cashRegister = findSound("Sound#CashRegister");
    m_scene.music = findSound("Sound#LootShootMusic");
}

void LootShootState::layOutGrid()
{
    for (int i = 0; i < kRoviDirazCoins; ++i) {
        CNode2D* coin = m_scene.coins[static_cast<std::size_t>(i)];
        if (coin == nullptr)
            continue;
        clearAnimations(coin);
        coin->m_frameFunction = nullptr;
        coin->m_blinkPeriod = 0.0f;
        coin->m_visible = true;
        coin->m_scaleX = coin->m_scaleY = 1.0f;
    }
    m_spinInFrame = 0;
    spinCoinsIn();
    // The grid is laid out by the coins' top-left corners; a turned picture turns about its
    // anchor, so the coins are anchored (and turn) at their centres instead.
    for (int i = 0; i < kRoviDirazCoins; ++i) {
        CNode2D* coin = m_scene.coins[static_cast<std::size_t>(i)];
        if (coin == nullptr)
            continue;
        const Vec3 size = uprightSize(*coin);
        coin->m_xAnchor = coin->m_yAnchor = kAnchorCentre;
        placeNode(coin, static_cast<float>(kRoviDirazLeft + kRoviDirazColumnStep * (i % kRoviDirazColumns)) + size.x / 2.0f,
                  static_cast<float>(kRoviDirazTop + kRoviDirazRowStep * (i / kRoviDirazColumns)) + size.y / 2.0f);
    }
}

void LootShootState::showTitles()
{
    flyIn(m_scene.title, kTitleFrom, kTitleTo);
    showLegend(GameLocators::kTwoPoundLegend);
    flyIn(m_scene.twoPounds, kTwoPoundsFrom, kTwoPoundsTo);
}

// The legend says what a coin carries: £2, or its face once an offer shares out more.
void LootShootState::showLegend(const char* legend)
{
    CNode2D* twoPounds = m_scene.twoPounds;
    if (twoPounds == nullptr || legend == m_legend)
        return;
    if (twoPounds->SetImage(legend, GetPackagePassword()))
        m_legend = legend;
}

// One picture of the coins' spin a frame, all coins together, then the coin at rest.
void LootShootState::spinCoinsIn()
{
    if (m_spinInFrame >= kSpinInFrames)
        return;
    const int picture = m_spinInFrame < m_spinFrames.count() ? m_spinInFrame : 0;
    for (CNode2D* coin : m_scene.coins) {
        if (coin == nullptr)
            continue;
        if (m_spinInFrame == 0)
            coin->m_opacity = 0.0f;
        m_spinFrames.show(coin, picture);
    }
    ++m_spinInFrame;
}

// Step 1: the offer's coins light, the others dim; LEAVE IT and TAKE IT take turns, except
// at the third offer, which can only be taken.
LootShootState::Step LootShootState::makeOffer()
{
    const int offer = drawLootShootOffer(plannedPartPrize(m_game.game().feature), m_offersLeft, m_planPosition, m_game.rules());
    m_offer = lightLootShootCoins(offer, m_game.rules());
    for (int i = 0; i < kRoviDirazCoins; ++i)
        if (CNode2D* coin = m_scene.coins[static_cast<std::size_t>(i)]) {
            const int value = m_offer.values[static_cast<std::size_t>(i)];
            coin->m_visible = true;
            coin->m_opacity = value != 0 ? 0.0f : kDimmed;
            if (value > kRoviDirazCoinValue)
                m_faces.show(coin, coinFaceOf(value));
            else
                m_spinFrames.show(coin, 0);
        }
    showLegend(m_offer.total > kRoviDirazCoins * kRoviDirazCoinValue ? GameLocators::kFaceValueLegend
                                                                      : GameLocators::kTwoPoundLegend);
    // The coins cannot show an offer of more £2 coins than the grid holds: its value shows too.
    if (m_offer.total > kRoviDirazCoins * kRoviDirazCoinValue)
        showMessage(-1.0f, "OFFER \xA3%d.%02d", m_offer.total / 100, m_offer.total % 100);
    playSound(m_scene.showCoins);
    m_stepTimer.start(kDecisionSeconds);
    m_choosing = --m_offersLeft > 0;
    m_choice.start(kDecisionSeconds);
    showChoice();
    m_offeredCoinsShown = true;
    m_blink.start(kCoinBlinkSeconds);
    return Step::Decision;
}

// Step 2: Start takes what shows (15 s, or the last offer, presses it by itself); a click
// takes it too.
LootShootState::Step LootShootState::decide()
{
    showChoice();
    if (m_stepTimer.expired() || m_offersLeft == 0)
        m_input.inject(kStartLine);
    const bool leaving = isLeaveShowing();
    const bool decided = m_input.pressed(kStartLine) || CInputs::get().m_left.held;
    if (!decided) {
        blinkOfferedCoins();
        return Step::Decision;
    }
    for (CNode2D* coin : m_scene.coins)
        showNode(coin, true);
    if (leaving)
        leave();
    else
        take();
    m_game.shell().setLamps(3, { kStartLine });
    m_stepTimer.start(kAfterDecisionSeconds);
    return leaving ? Step::Offer : Step::Taking;
}

void LootShootState::leave()
{
    m_choosing = false;
    setBlink(m_scene.leaveIt, 0.0f);
    showNode(m_scene.takeIt, false);
    playSound(m_scene.leave);
    clearMessage();
}

void LootShootState::take()
{
    m_choosing = false;
    stopChoice(m_scene.leaveIt);
    if (CNode2D* takeIt = m_scene.takeIt) {
        takeIt->m_frameFunction = nullptr;
        takeIt->m_visible = true;
        setBlink(takeIt, kTakeBlinkSeconds);
    }
    playSound(m_scene.take);
    clearMessage();
    int taken = 0;
    for (const int value : m_offer.values)
        taken += value;
    m_game.keeper().featurePartDecided(taken);
}

void LootShootState::blinkOfferedCoins()
{
    if (!m_blink.expired())
        return;
    m_offeredCoinsShown = !m_offeredCoinsShown;
    for (int i = 0; i < kRoviDirazCoins; ++i)
        if (m_offer.values[static_cast<std::size_t>(i)] != 0)
            showNode(m_scene.coins[static_cast<std::size_t>(i)], m_offeredCoinsShown);
    m_blink.start(kCoinBlinkSeconds);
}

void LootShootState::showChoice()
{
    const bool leaveShowing = isLeaveShowing();
    showNode(m_scene.leaveIt, leaveShowing);
    showNode(m_scene.takeIt, !leaveShowing);
}

// Step 3: the coins of the offer leave the grid one after another, each a little slower than
// the last, shrinking as they go; the others fade away.
LootShootState::Step LootShootState::flyCoins()
{
    playSound(m_scene.cashWin);
    float flight = kFirstFlightSeconds;
    m_totalTaken = 0;
    for (int i = 0; i < kRoviDirazCoins; ++i) {
        const int value = m_offer.values[static_cast<std::size_t>(i)];
        CNode2D* coin = m_scene.coins[static_cast<std::size_t>(i)];
        m_flying[static_cast<std::size_t>(i)] = value;
        if (value == 0) {
            if (coin) {
                clearAnimations(coin);
                animateValue(coin, kAnimOpacity, coin->m_opacity, kFaded, 1.0f);
                playAnimationsEachFrame(coin);
            }
            continue;
        }
        m_totalTaken += value;
        m_arrival[static_cast<std::size_t>(i)].start(flight);
        if (coin) {
            coin->m_visible = true;
            coin->m_blinkPeriod = 0.0f;
            clearAnimations(coin);
            // It lands with its left edge on the bank display's, a quarter of its size.
            const Vec3 from{ coin->m_x, coin->m_y, 0.0f };
            const float landingHalf = uprightSize(*coin).x * coin->m_scaleX / 8.0f;
            const Vec3 to = m_scene.bank ? Vec3{ m_scene.bank->m_x + landingHalf, m_scene.bank->m_y, 0.0f } : from;
            animateMove(coin, from, to, flight);
            animateValue(coin, kAnimScale, coin->m_scaleX, coin->m_scaleX / 4.0f, flight);
            animateValue(coin, kAnimOpacity, 1.0f, kDimmed, flight, Blocking::Yes);
            animateTimer(coin, kAnimHide, 0.0f);
            playAnimationsEachFrame(coin);
        }
        flight += kFlightStaggerSeconds;
    }
    m_flightFrame = 0;
    return Step::Arrivals;
}

// Step 4: each coin adds what it carries to the bank display as it lands.
LootShootState::Step LootShootState::countArrivals()
{
    bool flying = false;
    for (int i = 0; i < kRoviDirazCoins; ++i) {
        int& value = m_flying[static_cast<std::size_t>(i)];
        if (value == 0)
            continue;
        CNode2D* coin = m_scene.coins[static_cast<std::size_t>(i)];
        if (!m_arrival[static_cast<std::size_t>(i)].expired()) {
            m_spinFrames.show(coin, m_flightFrame);
            flying = true;
            continue;
        }
        m_game.flags().bankWinFigure += value;
        playSound(m_scene.cashRegister);
        showNode(coin, false);
        value = 0;
    }
    ++m_flightFrame;
    return flying ? Step::Arrivals : Step::End;
}

// The end, in one frame: the titles and the choice go, the part's win goes to the award.
PlayState LootShootState::finish()
{
    if (CNode2D* twoPounds = m_scene.twoPounds) {
        clearAnimations(twoPounds);
        showNode(twoPounds, false);
    }
    showNode(m_scene.title, false);
    stopChoice(m_scene.leaveIt);
    stopChoice(m_scene.takeIt);
    fadeOutSound(m_scene.music, 1.0f);
    m_game.shell().setLamps(0, { kStartLine });
    endFeaturePart(m_game.game().feature, m_totalTaken);
    m_step = Step::Offer;
    return PlayState::FeatureAward;
}
