// The offers armed between plays: holds, reel wins, trail wins and free nudges, paced by the
// payout banks.
#pragma once

#include "rules/WinPlan.h"

class CPayoutCycles;
class RulesContext;
struct RowOffer;

/// Kinds of offerPending: any hold or reel-win offer (or a full trail); any trail offer.
enum OfferFamily : int { kOfferReelOrHold = 1, kOfferTrail = 2 };

class COffers {
public:
    COffers(RulesContext& context, CPayoutCycles& cycles);

    /// Decides what the coming play may give; the draws happen in a fixed order.
    void makeOffers();
    bool offerPending(int kind) const;

    /// Feature tiers' prize ranges, in pence.
    static constexpr int kTierMinimum[3] = { 400, 900, 1800 };
    static constexpr int kTierMaximum[3] = { 1500, 3500, 7000 };

private:
    void updateFeatureLatch();
    void updateTrailHold();
    void offerHolds();
    void offerShowingWin(const WinInfo& line);
    void offerPairAfterNudges(bool lineWins, WinInfo& pair);
    void offerPairHeldAgain(WinInfo& pair);
    /// base plus the numbers of any set of reels on the line may stand the trail on 4.
    void offerTrailFour(int base, const std::array<std::int32_t, kReelCount>& numbers);
    /// total: the trail with the line's numbers.
    void offerTrailTotal(int total);
    void disableHolds();
    void offerReelWin(bool due);
    int drawReelWinRow();
    void offerTrailWin();
    int drawTrailPrize(int tier);
    void offerFreeNudges();
    void announceHoldOffer();

    RulesContext& m_context;
    CPayoutCycles& m_cycles;
};

/// A line win paid while a nudgable reel win was offered: counts the offer as taken at its own
/// row, or at a higher or a lower one. Nothing when no such offer was set.
void countNudgableTaken(RulesContext& context, const RowOffer& nudgable, int lineWinIndex);
