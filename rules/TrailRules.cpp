// The feature trail's rules.
#include "rules/TrailRules.h"

// Keeps the feature trail on the play record: countReelStop() adds a resting reel's trail number
// to the position, which startsFeature() and startsTrailBonus() then test. A reel's counted flag
// blocks a second addition until a spin reset or prepareNudge() clears it, so prepareNudge() must
// run before the nudged stop is counted. A held trail passes the spin reset with its position and
// flags unchanged.
void resetTrailForSpin(PlayRecord& record)
{
    TrailState& trail = record.trail;
    if (trail.heldCount != 0)
        return;
    trail.position = 0;
    trail.counted = {};
    trail.displayFlag = false;
    trail.bonusUsed = false;
}

void countReelStop(PlayRecord& record, int reel, int code)
{
    if (reel < 0 || reel >= kReelCount)
        return;
    bool& counted = record.trail.counted[static_cast<std::size_t>(reel)];
    if (counted)
        return;
    record.trail.position += trailNumberOf(code);
    counted = true;
}

void prepareNudge(PlayRecord& record, int reel)
{
    if (reel >= 0 && reel < kReelCount)
        record.trail.counted[static_cast<std::size_t>(reel)] = false;
}

bool startsFeature(const PlayRecord& record, const WinInfo& line)
{
    return record.trail.position >= kTrailFull || (line.value > 0 && line.winIndex == kRowAllCash);
}

bool startsTrailBonus(const PlayRecord& record, const WinInfo& line)
{
    return record.trail.position == kTrailBonusPosition && line.value == 0 && !record.spin.nudgePhase &&
           !record.trail.bonusUsed;
}

void resetTrail(PlayRecord& record)
{
    // The counted flags stay set, so reels already counted add nothing to the emptied trail.
    record.trail.position = 0;
    record.trail.displayFlag = true;
}

void resetTrailForStakeChange(PlayRecord& record)
{
    resetTrail(record);
    record.trail.heldCount = 0;
}

FeatureChoice chooseFeatureFromOffers(const OfferRecords& offers, int fallbackPrize)
{
    FeatureChoice choice{ 0, fallbackPrize, false };
    for (const TrailOffer* source : { &offers.trailWinHold, &offers.trailWinNudge, &offers.trailWinDropIn, &offers.trailFour }) {
        if (!source->set)
            continue;
        choice = FeatureChoice{ source->tier, source->prize, true };
        break;
    }
    // Only the kind is replaced: an offer with tier 5 and prize 400 gives kind 0, still with prize
    // 400 and fromOffer true.
    if (choice.kind < 0 || choice.kind > 2)
        choice.kind = 0;
    return choice;
}
