// What the player sees around a feature: the trail-win fanfare, the feature's entry clip and
// music, the feature itself, "YOU HAVE WON" with the part's win in big gold figures, the repeat
// clip before each further part, and at the end the whole feature win paid into the bank.
#include "app/features/FeatureAwardState.h"

#include "app/GameContext.h"
#include "app/features/FeatureVideo.h"
#include "app/play/PlayMachine.h"
#include "app/scene/GameLocators.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "media/PackageSettings.h"
#include "presentation/GlassDisplays.h"
#include "presentation/GroupAction.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/StoredPlay.h"
#include "rules/TrailRules.h"
#include "rules/features/FeatureSplit.h"
#include "rules/features/FeatureTables.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr float kFanfareSeconds = 1.75f;
constexpr float kYouHaveWonSeconds = 5.0f;
constexpr float kFarewellSeconds = 3.0f;
constexpr float kFigureFadeMs = 2000.0f;
constexpr float kFigureBlinkSeconds = 0.25f;
constexpr int kFigureOverlap = 16;        // the centring counts each figure this much narrower than its picture
constexpr int kFiguresCentreX = 462;
constexpr float kFiguresY = 440.0f;

constexpr std::array<PlayState, 3> kFeatureStates{ PlayState::CashGrab, PlayState::LootShoot, PlayState::TorbelleBonus };
static_assert(kFeatureStates.size() == static_cast<std::size_t>(FeatureKind::Count));

const FeatureInfo& featureOf(int kind)
{
    return kFeatures[static_cast<std::size_t>(kind)];
}

// The figure texture of one character of "£12.50" (the pound sign written as the byte 0xA3).
const char* figureLocator(char c)
{
    static const std::array<std::string, 10> digits = [] {
        std::array<std::string, 10> names;
        char name[64];
        for (int d = 0; d < 10; ++d) {
            std::snprintf(name, sizeof name, GameLocators::kYouHaveWonDigitFormat, d);
            names[static_cast<std::size_t>(d)] = name;
        }
        return names;
    }();
    if (c >= '0' && c <= '9')
        return digits[static_cast<std::size_t>(c - '0')].c_str();
    return c == '.' ? GameLocators::kYouHaveWonPoint : GameLocators::kYouHaveWonPound;
}

int pictureWidthOf(const CNode2D& node)
{
    return node.m_rotation != 0.0f ? node.m_pictureHeight : node.m_pictureWidth;
}

} // namespace

void FeatureAwardState::enter()
{
    if (m_step == Step::Choose)
        lookUp();
}

PlayState FeatureAwardState::step()
{
    switch (m_step) {
    case Step::Choose:     m_step = choose(); break;
    case Step::Fanfare:    m_step = fanfare(); break;
    case Step::Clip:       return waitForClip();
    case Step::PartOver:   m_step = partOver(); break;
    case Step::YouHaveWon: m_step = youHaveWon(); break;
    case Step::NextPart:   m_step = nextPart(); break;
    case Step::Farewell:   m_step = m_timer.expired() ? Step::Payout : Step::Farewell; break;
    case Step::Payout:     return payOut();
    }
    return PlayState::FeatureAward;
}

void FeatureAwardState::resume(const StoredPlay& play)
{
    lookUp();
    FeatureRecord& feature = m_game.game().feature;
    feature = FeatureRecord{};
    feature.kind = play.featureKind >= 0 && play.featureKind < static_cast<int>(FeatureKind::Count) ? play.featureKind : 0;
    feature.prize = play.featurePrize;
    int next = play.partCount;
    for (int part = play.partCount - 1; part >= 0; --part) {
        const auto i = static_cast<std::size_t>(part);
        feature.partPrizes[i] = play.partPrizes[i];
        if (play.partWins[i] < 0)
            next = part;
        else
            feature.total += play.partWins[i];
    }
    m_scene.music = findSound(featureOf(feature.kind).music);
    if (next >= play.partCount) {
        feature.partIndex = play.partCount > 0 ? play.partCount - 1 : 0;
        m_timer.start(kFarewellSeconds);
        m_step = Step::Farewell;
        return;
    }
    feature.partIndex = next;
    feature.repeats = play.partCount - 1 - next;
    m_timer.expireNow();
    m_step = Step::Fanfare;
}

void FeatureAwardState::lookUp()
{
    m_scene.display = findImage("Video#Display");
    m_scene.title = findImage("GamePlayTitle");
    m_scene.lootShootCoin = findImage("LootShoot#£2");
    for (int i = 0; i < kFigures; ++i)
        m_scene.figures[static_cast<std::size_t>(i)] = findImage("YouHaveWon#Figures", i);
    m_scene.trailWin = findSound("Sound#TrailWin");
    m_scene.youHaveWon = findSound("Sound#YouHaveWon");
    m_scene.repeat = findSound("Sound#FeatureRepeat");
}

// Step 0, one frame: the feature and its prize, split into the parts it is played in.
FeatureAwardState::Step FeatureAwardState::choose()
{
    m_game.shell().setLamps(0, { 1, 3, 4, 6, 2, 7 });
    FeatureRecord& feature = m_game.game().feature;
    feature = FeatureRecord{};
    chooseFeature();
    const FeatureParts parts = splitFeaturePrize(feature.prize, m_game.rules());
    feature.partPrizes = parts.parts;
    feature.repeats = parts.repeats;
    feature.partIndex = 0;
    m_game.keeper().featurePlanned();
    m_scene.music = findSound(featureOf(feature.kind).music);
    playSound(m_scene.trailWin);
    m_timer.start(kFanfareSeconds);
    return Step::Fanfare;
}

// The trail offers first, then an exchange taken on the gamble ladder (which is used up here);
// with neither, the fall-back feature is played and counted as an error.
void FeatureAwardState::chooseFeature()
{
    GameRecord& game = m_game.game();
    const FeatureChoice choice = chooseFeatureFromOffers(m_game.record().offers, m_game.cycles().scaledPence(kFallbackFeaturePrize));
    FeatureRecord& feature = game.feature;
    feature.kind = choice.kind;
    feature.prize = choice.prize;
    if (!choice.fromOffer && game.exchange.taken) {
        feature.kind = game.exchange.kind;
        feature.prize = game.exchange.prize;
        game.exchange.taken = false;
    } else if (!choice.fromOffer) {
        m_game.rules().count("TrailWin-[Error]");
    }
    if (feature.kind < 0 || feature.kind >= static_cast<int>(FeatureKind::Count))
        feature.kind = 0;
}

// Step 1: the fanfare plays; then the entry clip, a dark trail and the feature's music.
FeatureAwardState::Step FeatureAwardState::fanfare()
{
    showNode(m_scene.title, false);
    if (!m_timer.expired())
        return Step::Fanfare;
    PlayRecord& record = m_game.record();
    playOnDisplay(m_scene.display, featureOf(m_game.game().feature.kind).entryClip);
    resetGroup("Trail#Group");
    record.trail.position = 0;
    record.trail.displayFlag = true;
    record.trail.heldCount = 0;
    restartMusic();
    return Step::Clip;
}

// Step 2: once the clip has played out, the feature plays the current part.
PlayState FeatureAwardState::waitForClip()
{
    if (!isDisplayFinished(m_scene.display))
        return PlayState::FeatureAward;
    FeatureRecord& feature = m_game.game().feature;
    if (feature.partIndex > 0)
        restartMusic();
    feature.partWin = 0;
    m_step = Step::PartOver;
    return kFeatureStates[static_cast<std::size_t>(feature.kind)];
}

// Step 3, one frame, the feature is back: its win on screen, or straight on when it won nothing.
FeatureAwardState::Step FeatureAwardState::partOver()
{
    clearAnimations(m_scene.lootShootCoin);
    showNode(m_scene.lootShootCoin, false);
    const int win = m_game.game().feature.partWin;
    if (win < 1)
        return Step::NextPart;
    playOnDisplay(m_scene.display, GameLocators::kYouHaveWonClip);
    showPartWin(win);
    playSound(m_scene.youHaveWon);
    m_timer.start(kYouHaveWonSeconds);
    return Step::YouHaveWon;
}

// "£12.50" in figures, centred on the top screen; each fades in, then flashes.
void FeatureAwardState::showPartWin(int pence)
{
    char text[kFigures + 8];
    std::snprintf(text, sizeof text, "\xA3%d.%02d", pence / 100, pence % 100);
    int figures = 0;
    int centringWidth = 0;
    for (const char* c = text; *c != '\0' && figures < kFigures; ++c, ++figures) {
        CNode2D* figure = m_scene.figures[static_cast<std::size_t>(figures)];
        if (!figure)
            continue;
        figure->SetImage(figureLocator(*c), GetPackagePassword());
        centringWidth += pictureWidthOf(*figure) - kFigureOverlap;
    }
    float x = static_cast<float>(kFiguresCentreX - centringWidth / 2);
    for (int i = 0; i < figures; ++i) {
        CNode2D* figure = m_scene.figures[static_cast<std::size_t>(i)];
        if (!figure)
            continue;
        figure->m_xAnchor = kAnchorLeft;
        placeNode(figure, x, kFiguresY);
        x += static_cast<float>(pictureWidthOf(*figure));
        groupAction(figure, kFigureFadeMs, kGroupFadeIn);
        figure->AddAnimation(CreateAnimation(kAnimBlink, kFigureBlinkSeconds));
    }
}

// Step 4: after 5 s the clip stops and the figures go.
FeatureAwardState::Step FeatureAwardState::youHaveWon()
{
    if (!m_timer.expired())
        return Step::YouHaveWon;
    stopDisplay(m_scene.display);
    for (CNode2D* figure : m_scene.figures)
        resetNode(figure);
    return Step::NextPart;
}

// Step 5, one frame: the repeat clip before the next part, or the pause before the payment.
FeatureAwardState::Step FeatureAwardState::nextPart()
{
    FeatureRecord& feature = m_game.game().feature;
    if (feature.repeats > 0) {
        playSound(m_scene.repeat);
        playOnDisplay(m_scene.display, GameLocators::kBonusRepeatClip);
        ++feature.partIndex;
        --feature.repeats;
        return Step::Clip;
    }
    m_timer.start(kFarewellSeconds);
    return Step::Farewell;
}

// Step 255, one frame: every part's win paid as one feature win; the trail and the offers start afresh.
PlayState FeatureAwardState::payOut()
{
    PlayRecord& record = m_game.record();
    FeatureRecord& feature = m_game.game().feature;
    clearMessage();
    m_step = Step::Choose;
    resetGroup("Trail#Group");
    record.trail.counted = {};
    record.trail.position = 0;
    record.trail.heldCount = 0;
    record.trail.bonusUsed = false;
    record.trail.displayFlag = true;
    record.losingStreak = 0;
    m_game.cycles().awardWin(feature.total, kAwardFeature, feature.kind);
    feature = FeatureRecord{};
    record.featureWon = true;
    record.spin.held = {};
    record.offers = OfferRecords{};
    return PlayState::EndOfPlay;
}

void FeatureAwardState::restartMusic()
{
    restartLooping(m_scene.music, m_game.shell().values().gameVolume.load());
}
