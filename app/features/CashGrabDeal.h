// The nine tiles of a Dode Vudu wheel, dealt from the tile table under a cap set by the part's
// planned prize: no tile worth more than the cap, Lose and 50p rationed, no tile like the last.
#pragma once

#include "rules/features/FeatureTables.h"

#include <array>

class RulesContext;

struct CashGrabDeal {
    int cap = 0;                                                   // pence
    std::array<int, kDodeVuduWheelTiles> tiles{};                  // indexes into kDodeVuduTiles
};

/// The cap of a planned prize: the plan, never below the lowest cap.
constexpr int cashGrabCap(int plannedPrize)
{
    return plannedPrize < kDodeVuduLowestCap ? kDodeVuduLowestCap : plannedPrize;
}

/// Deals the wheel in its draw order: the small-tile allowance (only under a cap below
/// kDodeVuduSmallCapBelow), then the tiles in dealing order. All the tiles share one budget of
/// kDodeVuduDraws draws; once it is spent every draw is taken as it comes.
CashGrabDeal dealCashGrabWheel(int plannedPrize, RulesContext& rules);
