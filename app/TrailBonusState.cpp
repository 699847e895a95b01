// What the player sees of the trail bonus for now: "B O N U S" for a moment while the trail is
// boosted; with the trail-four permission it reaches 8 and the feature follows. The bonus pick
// replaces this.
#include "app/TrailBonusState.h"

#include "app/GameContext.h"
#include "app/PlayMachine.h"
#include "presentation/GlassDisplays.h"
#include "rules/TrailRules.h"

namespace {

constexpr float kRevealSeconds = 1.5f;

} // namespace

void TrailBonusState::enter()
{
    m_reveal.start(kRevealSeconds);
}

PlayState TrailBonusState::step()
{
    if (!m_reveal.expired())
        return PlayState::TrailBonus;
    PlayRecord& record = m_game.record();
    const TrailOffer& four = record.offers.trailFour;
    const bool permission = four.set && four.tier >= 0 && four.prize >= 1;
    m_game.rules().count("TrailBonus", "Boost");
    record.trail.position = permission ? kTrailFull : kTrailFull - (1 + static_cast<int>(m_game.rules().random(3)));
    record.trail.bonusUsed = true;
    clearMessage();
    return record.trail.position >= kTrailFull ? PlayState::FeatureAward : PlayState::EndOfPlay;
}
