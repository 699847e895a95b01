// The offer logic.
#include "rules/COffers.h"

#include "rules/CPayoutCycles.h"
#include "rules/IRulesPresentation.h"
#include "rules/IShellMoney.h"
#include "rules/OfferTables.h"
#include "rules/RulesContext.h"
#include "rules/TrailRules.h"

#include <array>

namespace {

/// The first pair on the line among reels (0,1), (0,2), (1,2) and its held mask.
struct PairOnLine {
    // Bit r stands for reel r, so 3 is reels 0 and 1, 5 is reels 0 and 2, and 6 is reels 1 and 2.
    int mask = 0;
    int codeA = 0;
    int codeB = 0;
};

// Compares symbols, not codes, so stops that differ only in their trail number still pair. A red
// and a blue seven pair as well.
bool formsPair(int a, int b)
{
    const int sa = symbolOf(a);
    const int sb = symbolOf(b);
    const auto isSeven = [](int s) { return s == static_cast<int>(Symbol::Red7) || s == static_cast<int>(Symbol::Blue7); };
    return sa == sb || (isSeven(sa) && isSeven(sb));
}

} // namespace

COffers::COffers(RulesContext& context, CPayoutCycles& cycles)
    : m_context(context)
    , m_cycles(cycles)
{
}

// Free nudges belong to neither kind and are not reported. A full trail counts as a reel offer,
// which makes offerReelWin, offerTrailWin and offerFreeNudges stand back. Another kind gives
// false.
bool COffers::offerPending(int kind) const
{
    const PlayRecord& record = m_context.record();
    const OfferRecords& o = record.offers;
    if (kind == kOfferReelOrHold)
        return o.hold3OnAPair.set || o.reelWinDropIn.set || o.holdAfterNudge.set || o.holdOnWin.set ||
               o.reelWinStraight.set || o.reelWinNudgable.set || record.trail.position >= kTrailFull;
    if (kind == kOfferTrail)
        return o.trailWinDropIn.set || o.trailWinHold.set || o.trailWinNudge.set || o.trailFour.set;
    return false;
}

// Each step reads what earlier ones left: the latch steers the trail hold, the trail hold steers
// the hold offers, and a hold or reel win shuts out the trail win and free nudges. Reordering the
// calls changes which offer wins.
void COffers::makeOffers()
{
    const bool due = m_cycles.reelWinDue(-1);
    updateFeatureLatch();
    // The last play's offers go here; the steps below start from an empty record and only add or
    // withdraw.
    m_context.record().offers = OfferRecords{};
    updateTrailHold();
    offerHolds();
    offerReelWin(due);
    offerTrailWin();
    offerFreeNudges();
    TrailState& trail = m_context.record().trail;
    // Once the count reaches 3 with the trail at or past the bonus position, the hold ends. This
    // waits until after offerTrailWin, which still needs the count for its nudge offer.
    if (trail.heldCount > 2 && trail.position >= kTrailBonusPosition)
        trail.heldCount = 0;
    announceHoldOffer();
}

// Once up, the latch stays up through later plays, whatever featureDue says, until a play has won
// the feature.
void COffers::updateFeatureLatch()
{
    PlayRecord& record = m_context.record();
    if (!record.featureDueLatch && m_cycles.featureDue())
        record.featureDueLatch = true;
    else if (record.featureWon)
        record.featureDueLatch = false;
}

void COffers::updateTrailHold()
{
    PlayRecord& record = m_context.record();
    TrailState& trail = record.trail;
    // The second draw happens only when the first fails and the latch is up. Read as percentages,
    // that is 40 in 100 without the latch and 40 + 60 * 0.75 = 85 in 100 with it.
    const bool drawn = m_context.chance(40) || (record.featureDueLatch && m_context.chance(75));
    // heldCount is the number of plays in a row for which the trail was held, and 0 means it is
    // not held.
    if (drawn && trail.position != 0 && trail.position != kTrailBonusPosition && !record.featureWon)
        ++trail.heldCount;
    else
        trail.heldCount = 0;
}

void COffers::disableHolds()
{
    m_context.record().spin.holdsEnabled = false;
}

void COffers::offerHolds()
{
    PlayRecord& record = m_context.record();
    const bool latched = record.trail.heldCount > 0 && record.featureDueLatch;
    // This is only a first answer: the hold offers below can still take the holds away through
    // disableHolds.
    record.spin.holdsEnabled = latched ? m_context.chance(100) : m_context.chance(50);
    if (record.spin.holdsEnabled) {
        // The line the reels rest on, read once for all the hold offers.
        WinInfo line;
        const bool lineWins = m_context.evaluateLine(nullptr, &line);
        // Shared by the next two calls: offerPairHeldAgain keeps what offerPairAfterNudges found
        // when heldMask is not a pair of reels.
        WinInfo pair;
        offerShowingWin(line);
        offerPairAfterNudges(lineWins, pair);
        offerPairHeldAgain(pair);
        // Read after the pair and win offers, because they may have ended the trail hold; an
        // unheld trail counts from 0.
        const int base = record.trail.heldCount > 0 ? record.trail.position : 0;
        offerTrailFour(base, line.number);
        offerTrailTotal(base + line.totalNumber);
    }
    if (!record.spin.holdsEnabled)
        clearHoldFields(record.spin);
}

// A winning line either becomes a hold offer or costs the player the holds, so a win cannot be
// held unless the bank can afford it again.
void COffers::offerShowingWin(const WinInfo& line)
{
    PlayRecord& record = m_context.record();
    if (line.value <= 0)
        return;
    if (m_context.chance(20) && !record.nudgesGiven && m_cycles.canAfford(line.value, line.winIndex) &&
        line.winIndex < 5) {
        record.offers.holdOnWin = RowOffer{ true, line.winIndex, 0 };
        // Giving up the trail hold makes the trail checks later in offerHolds count from 0.
        record.trail.heldCount = 0;
    } else {
        disableHolds();
    }
}

// Applies only when the last play gave nudges and the line still lost.
void COffers::offerPairAfterNudges(bool lineWins, WinInfo& pair)
{
    PlayRecord& record = m_context.record();
    if (!record.nudgesGiven || lineWins)
        return;
    const std::array<PairOnLine, 3> candidates{{
        { 3, m_context.codeAt(0, -1), m_context.codeAt(1, -1) },
        { 5, m_context.codeAt(0, -1), m_context.codeAt(2, -1) },
        { 6, m_context.codeAt(1, -1), m_context.codeAt(2, -1) },
    }};
    // Only the first pair found is considered: the return below ends the search whether or not it
    // became an offer.
    for (const PairOnLine& candidate : candidates) {
        if (!formsPair(candidate.codeA, candidate.codeB))
            continue;
        findPairWin(m_context.playStake(), &pair, candidate.codeA, candidate.codeB);
        // The limit of fewer than 2 holds in a row keeps this offer apart from offerPairHeldAgain,
        // which starts at 2.
        if (m_context.chance(30) && pair.value > 0 && m_cycles.canAfford(pair.value, pair.winIndex) &&
            pair.winIndex < 5 && record.spin.consecutiveHolds < 2) {
            record.offers.holdAfterNudge = RowOffer{ true, pair.winIndex, candidate.mask };
            record.trail.heldCount = 0;
        } else {
            disableHolds();
        }
        return;
    }
}

void COffers::offerPairHeldAgain(WinInfo& pair)
{
    PlayRecord& record = m_context.record();
    SpinState& spin = record.spin;
    if (spin.consecutiveHolds < 2)
        return;
    // Overwrites pair with the win that the two held reels could complete.
    const auto lookUp = [&](int a, int b) { findPairWin(m_context.playStake(), &pair, m_context.codeAt(a, -1), m_context.codeAt(b, -1)); };
    if (spin.heldMask == 3)
        lookUp(0, 1);
    else if (spin.heldMask == 6)
        lookUp(1, 2);
    else if (spin.heldMask == 5)
        lookUp(0, 2);
    // With the test passed, a pair worth nothing leaves the holds on without an offer. With it
    // failed, the holds go whatever the pair is worth.
    if (m_context.chance(50) && m_cycles.canAfford(pair.value, pair.winIndex) && pair.winIndex < 5) {
        if (pair.value > 0) {
            record.offers.hold3OnAPair = RowOffer{ true, pair.winIndex, spin.heldMask };
            record.trail.heldCount = 0;
        }
    } else {
        disableHolds();
    }
}

void COffers::offerTrailFour(int base, const std::array<std::int32_t, kReelCount>& numbers)
{
    PlayRecord& record = m_context.record();
    bool four = false;
    // Each set is a mask of reels: a value of 5 takes reels 0 and 2, so base 2 with numbers 1, 0,
    // 1 totals 4 and counts.
    for (int set : kTrailFourSets) {
        int total = base;
        for (int r = 0; r < kReelCount; ++r)
            if (set & (1 << r))
                total += numbers[static_cast<std::size_t>(r)];
        if (total == kTrailBonusPosition)
            four = true;
    }
    if (m_context.chance(50) && (!record.featureDueLatch || m_context.chance(85))) {
        // Tier -1 and prize 0 make this a bare permission to stand on the bonus position;
        // offerTrailWin may add a prize later.
        if (four)
            record.offers.trailFour = TrailOffer{ true, -1, 0 };
    } else if (four) {
        disableHolds();
    }
}

// Numbers on the line that could fill the trail are left holdable only with the feature latch up;
// otherwise the holds go.
void COffers::offerTrailTotal(int total)
{
    PlayRecord& record = m_context.record();
    if (total < kTrailFull)
        return;
    if (m_context.chance(90) && record.featureDueLatch) {
        m_context.count("TrailWin-Hold[Offer]");
        // Has no prize yet: offerTrailWin must supply one or it drops the offer again.
        record.offers.trailWinHold = TrailOffer{ true, -1, 0 };
    } else {
        disableHolds();
    }
}

int COffers::drawReelWinRow()
{
    for (int draw = 0; draw < kReelWinRowDraws; ++draw) {
        const int r = static_cast<int>(m_context.random(100));
        int cumulative = 0;
        std::size_t row = 0;
        // Finds the row whose band of weights contains r. If the first weights were 20 and 30, r =
        // 35 would pass the first band (0 to 19) and stop at row 1 (20 to 49).
        while (row < kReelWinRowWeights.size() && r >= cumulative + kReelWinRowWeights[row])
            cumulative += kReelWinRowWeights[row++];
        // Moves on from the drawn row to the first one the bank can afford. If none is left, the
        // outer loop draws again.
        for (; row < kReelWinRowWeights.size(); ++row) {
            const WinPlan* plan = m_context.winPlan();
            const int prize = plan ? rowValue((*plan)[row], m_context.playStake()) : 0;
            if (m_cycles.canAfford(prize, static_cast<int>(row)))
                return static_cast<int>(row);
        }
    }
    return kRow50p;   // the smallest win, given without asking the bank
}

void COffers::offerReelWin(bool due)
{
    if (offerPending(kOfferReelOrHold) || !due)
        return;
    const int row = drawReelWinRow();
    // From 85 per cent of the cycle r stays below 15, which favours the bands tested first,
    // beginning with the straight win.
    const int r = static_cast<int>(m_cycles.cyclePercentDone() >= 85 ? m_context.random(15) : m_context.random(100));
    OfferRecords& offers = m_context.record().offers;
    const char* name = winRowName(row);
    if (r < kStraightWeight) {
        offers.reelWinStraight = RowOffer{ true, row, 0 };
        m_context.count("ReelWin-Straight[Offer]", name);
    } else if (r < kStraightWeight + kDropInWeight) {
        offers.reelWinDropIn = DropInOffer{ true, row, 0, 1 };
        m_context.count("ReelWin-DropIn[Offer]", name);
    } else if (r < kStraightWeight + kDropInWeight + kNudgableWeight) {
        offers.reelWinNudgable = RowOffer{ true, row, 0 };
        m_context.count("ReelWin-Nudgable[Offer]", name);
    }
}

// The comparison is between row indexes, not prizes.
void countNudgableTaken(RulesContext& context, const RowOffer& nudgable, int lineWinIndex)
{
    if (!nudgable.set)
        return;
    const char* taken = nudgable.winIndex == lineWinIndex ? "ReelWin-Nudgable[Taken]"
                      : nudgable.winIndex < lineWinIndex  ? "ReelWin-Nudgable[Taken-Higher]"
                                                          : "ReelWin-Nudgable[Taken-Lower]";
    context.count(taken, winRowName(nudgable.winIndex));
}

// Draws between the tier's minimum and the feature bank, rounded down to whole hundreds of pence.
// With a minimum of 900 and a bank of 2150 the draw is 900 to 2149, giving 900 to 2100. A prize
// above the tier's maximum is drawn again.
int COffers::drawTrailPrize(int tier)
{
    const int minimum = m_cycles.scaledPence(kTierMinimum[tier]);
    const int maximum = m_cycles.scaledPence(kTierMaximum[tier]);
    const int bank = m_cycles.current().featureBank;
    // Zero means no offer: the caller does not try a lower tier.
    if (bank < minimum)
        return 0;
    const int range = bank - minimum;
    int prize = 0;
    do prize = (static_cast<int>(m_context.random(range > 0 ? static_cast<std::uint32_t>(range) : 0u)) + minimum) / 100 * 100;
    while (prize > maximum);
    return prize;
}

void COffers::offerTrailWin()
{
    PlayRecord& record = m_context.record();
    OfferRecords& o = record.offers;
    if (offerPending(kOfferReelOrHold)) {
        // These two offers rest on the player holding reels, so withdrawing them takes the holds
        // away too.
        if (o.trailWinHold.set || o.trailFour.set)
            disableHolds();
        o.trailWinDropIn = o.trailWinHold = o.trailWinNudge = o.trailFour = TrailOffer{};
        return;
    }
    if (!record.featureDueLatch) {
        if (o.trailWinHold.set)
            disableHolds();
        o.trailWinDropIn = o.trailWinHold = o.trailWinNudge = TrailOffer{};   // the permission stays, tier -1
        return;
    }
    const int r = static_cast<int>(m_context.random(100));
    // One draw is split by the first two weights, and tier 2 takes the rest. Weights of 60 and 30
    // would put r = 75 in tier 1.
    const int tier = r < kTierWeights[0] ? 0 : r < kTierWeights[0] + kTierWeights[1] ? 1 : 2;
    const int prize = drawTrailPrize(tier);
    if (prize > 0) {
        // A prize goes to one offer only: a permission given by the hold step comes first, and a
        // new nudge or drop-in offer is drawn only without one.
        if (o.trailWinHold.set) {
            o.trailWinHold.tier = tier;
            o.trailWinHold.prize = prize;
            o.trailFour = TrailOffer{};
        } else if (o.trailFour.set) {
            o.trailFour.tier = tier;
            o.trailFour.prize = prize;
        } else if (m_context.chance(75) && record.trail.heldCount > 0 && record.trail.position > kTrailBonusPosition) {
            m_context.count("TrailWin-Nudge[Offer]");
            o.trailWinNudge = TrailOffer{ true, tier, prize };
        } else if (m_context.chance(kTrailDropInChance)) {
            m_context.count("TrailWin-DropIn[Offer]");
            o.trailWinDropIn = TrailOffer{ true, tier, prize };
        }
    }
    // A hold permission that got no prize ends here, so that the trail cannot fill without a
    // planned feature. trailFour is left out because it is valid without a prize.
    for (TrailOffer* offer : { &o.trailWinDropIn, &o.trailWinHold, &o.trailWinNudge })
        if (offer->set && (offer->tier < 0 || offer->prize <= 0))
            *offer = TrailOffer{};
}

void COffers::offerFreeNudges()
{
    PlayRecord& record = m_context.record();
    if (offerPending(kOfferReelOrHold))
        return;
    // More than three losses in a row make the offer certain, but not straight after a play that
    // gave nudges.
    if (!(m_context.chance(10) || record.losingStreak > 3) || record.nudgesGiven)
        return;
    clearNudgeState(record.spin);
    record.offers.freeNudges = true;
}

void COffers::announceHoldOffer()
{
    PlayRecord& record = m_context.record();
    OfferRecords& o = record.offers;
    // Without holds, or without money for the next play, a hold offer cannot be taken up, so the
    // three are dropped unannounced.
    if (!record.spin.holdsEnabled || m_context.shell().spendable() < m_context.playStake()) {
        o.holdOnWin = o.holdAfterNudge = o.hold3OnAPair = RowOffer{};
        return;
    }
    const char* element = nullptr;
    const char* message = nullptr;
    int winIndex = 0;
    // At most one hold offer survives, in the order tested here, so the message matches the offer
    // that the spin will honour.
    if (o.holdOnWin.set) {
        o.holdAfterNudge = o.hold3OnAPair = RowOffer{};
        element = "Hold-OnWin[Offer]";
        message = "HOLD THAT WIN!";
        winIndex = o.holdOnWin.winIndex;
    } else if (o.holdAfterNudge.set) {
        o.holdOnWin = o.hold3OnAPair = RowOffer{};
        element = "Hold-AfterNudge[Offer]";
        message = "LET 'EM SPIN!!!";
        winIndex = o.holdAfterNudge.winIndex;
    } else if (o.hold3OnAPair.set) {
        o.holdOnWin = o.holdAfterNudge = RowOffer{};
        element = "Hold-3OnAPair[Offer]";
        message = "ONE MORE TIME!!!";
        winIndex = o.hold3OnAPair.winIndex;
    }
    if (!element)
        return;
    m_context.count(element, winRowName(winIndex));
    // The offer is counted and stays armed even when no presentation is attached.
    if (IRulesPresentation* presentation = m_context.presentation())
        presentation->announceHoldOffer(message);
}
