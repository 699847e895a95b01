// What the player sees of a feature for now: "IT'S FEATURE TIME!!!" and its fanfare, then the
// feature itself for its planned prize, and its win paid into the bank.
#include "app/FeatureAwardState.h"

#include "app/GameContext.h"
#include "app/PlayMachine.h"
#include "app/SceneActions.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneLookup.h"
#include "rules/FeatureTables.h"
#include "rules/TrailRules.h"

namespace {

// How long the fanfare holds step() in the FeatureAward state before the feature is started or
// paid.
constexpr float kFanfareSeconds = 1.75f;
constexpr int kFeatureKinds = 3;

} // namespace

// Runs twice for a feature that another state plays: first to choose it and start the fanfare,
// then again on the way back, when m_inFeature is turned into m_partPlayed. The return path must
// leave the feature record alone, since payFeature() pays its total.
void FeatureAwardState::enter()
{
    if (m_inFeature) {
        m_inFeature = false;
        m_partPlayed = true;
        return;
    }
    m_partPlayed = false;
    m_game.shell().setLamps(0, { 1, 3, 4, 6, 2, 7 });
    m_game.game().feature = FeatureRecord{};
    chooseFeature();
    playSound(findSound("Sound#TrailWin"));
    m_fanfare.start(kFanfareSeconds);
}

PlayState FeatureAwardState::step()
{
    if (m_partPlayed) {
        payFeature();
        return PlayState::EndOfPlay;
    }
    if (!m_fanfare.expired())
        return PlayState::FeatureAward;
    FeatureRecord& feature = m_game.game().feature;
    // These two kinds are played by their own states as one part, so part 0 carries the whole
    // prize: a prize of 500 gives partPrizes[0] = 500. Another kind falls through and is paid its
    // planned prize at once.
    if (feature.kind == static_cast<int>(FeatureKind::DodeVudu) || feature.kind == static_cast<int>(FeatureKind::RoviDiraz)) {
        feature.partPrizes[0] = feature.prize;
        feature.partIndex = 0;
        m_inFeature = true;
        return feature.kind == static_cast<int>(FeatureKind::DodeVudu) ? PlayState::CashGrab : PlayState::LootShoot;
    }
    feature.total = feature.prize;
    payFeature();
    return PlayState::EndOfPlay;
}

// The trail offers first, then an exchange taken on the gamble ladder (which is used up here).
void FeatureAwardState::chooseFeature()
{
    GameRecord& game = m_game.game();
    const FeatureChoice choice = chooseFeatureFromOffers(m_game.record().offers, m_game.cycles().scaledPence(kFallbackFeaturePrize));
    FeatureRecord& feature = game.feature;
    feature.kind = choice.kind;
    feature.prize = choice.prize;
    // An offer goes before an exchange; with neither, the returned choice stands and the error is
    // counted.
    if (!choice.fromOffer && game.exchange.taken) {
        feature.kind = game.exchange.kind;
        feature.prize = game.exchange.prize;
        game.exchange.taken = false;
    } else if (!choice.fromOffer) {
        m_game.rules().count("TrailWin-[Error]");
    }
    // A kind outside 0 to 2, such as -1, becomes 0 while the prize stays as chosen.
    if (feature.kind < 0 || feature.kind >= kFeatureKinds)
        feature.kind = 0;
}

void FeatureAwardState::payFeature()
{
    PlayRecord& record = m_game.record();
    FeatureRecord& feature = m_game.game().feature;
    clearMessage();
    resetGroup("Trail#Group");
    record.trail.counted = {};
    record.trail.position = 0;
    record.trail.heldCount = 0;
    record.trail.bonusUsed = false;
    record.trail.displayFlag = true;
    record.losingStreak = 0;
    // The award reads the total and the kind, so it has to come before the record is reset below.
    // A total of 0 awards nothing, but the trail and offers are still cleared.
    if (feature.total > 0)
        m_game.cycles().awardWin(feature.total, kAwardFeature, feature.kind);
    feature = FeatureRecord{};
    record.featureWon = true;
    record.spin.held = {};
    record.offers = OfferRecords{};
}
