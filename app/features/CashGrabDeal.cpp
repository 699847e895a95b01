// Dealing a Dode Vudu wheel.
#include "app/features/CashGrabDeal.h"

#include "rules/RulesContext.h"

namespace {

// Deals the wheel by drawing random table indexes and redrawing refused ones, until a draw budget
// shared by all the tiles runs out.
constexpr int kTileKinds = static_cast<int>(kDodeVuduTiles.size());

constexpr int valueOf(int index)
{
    return kDodeVuduTiles[static_cast<std::size_t>(index)].value;
}

} // namespace

CashGrabDeal dealCashGrabWheel(int plannedPrize, RulesContext& rules)
{
    CashGrabDeal deal;
    deal.cap = cashGrabCap(plannedPrize);
    // From the small-cap limit upwards the allowance is 0, so every small tile is refused while
    // draws last.
    int smallTilesLeft = deal.cap < kDodeVuduSmallCapBelow ? static_cast<int>(rules.random(2)) + 1 : 0;
    int drawsLeft = kDodeVuduDraws;
    int last = -1;
    const auto refused = [&](int index) {
        const int value = valueOf(index);
        return index == last || value > deal.cap || (value <= kDodeVuduSmallTileValue && smallTilesLeft <= 0);
    };
    for (int& tile : deal.tiles) {
        int index = 0;
        do {
            index = static_cast<int>(rules.random(kTileKinds));
            // Once this reaches 0 the loop cannot repeat, so each remaining tile takes a single
            // draw, even a refused one.
            --drawsLeft;
        } while (drawsLeft > 0 && refused(index));
        tile = index;
        last = index;
        if (valueOf(index) <= kDodeVuduSmallTileValue && smallTilesLeft > 0)
            --smallTilesLeft;
    }
    return deal;
}
