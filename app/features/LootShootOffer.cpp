// Rovi Diraz's offer values and the coins that show them.
#include "app/features/LootShootOffer.h"

#include "rules/RulesContext.h"

namespace {

/// Adds `each` pence to `count` coins drawn at random from those that do not have it yet: each
/// draw picks one of the coins still left, so the loop ends after count draws.
void addToRandomCoins(LootShootCoins& coins, int count, int each, int floor, RulesContext& rules)
{
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(rules.random(static_cast<std::uint32_t>(kRoviDirazCoins - i)));
        for (int& value : coins.values) {
            if (value != floor)
                continue;
            if (pick-- == 0) {
                value += each;
                break;
            }
        }
    }
}

} // namespace

int drawLootShootOffer(int plannedPrize, int offersLeft, int planPosition, RulesContext& rules)
{
    if (offersLeft == planPosition)
        return plannedPrize;
    const int quarter = plannedPrize / 4;
    const int range = plannedPrize - quarter;
    return static_cast<int>(rules.random(range > 0 ? static_cast<std::uint32_t>(range) : 0u)) + quarter;
}

LootShootCoins lightLootShootCoins(int offer, RulesContext& rules)
{
    LootShootCoins coins;
    const int whole = offer / kRoviDirazCoinValue > 0 ? offer / kRoviDirazCoinValue : 1;
    coins.total = whole * kRoviDirazCoinValue;
    if (whole <= kRoviDirazCoins) {
        addToRandomCoins(coins, whole, kRoviDirazCoinValue, 0, rules);
        coins.lit = whole;
        return coins;
    }
    const int each = whole / kRoviDirazCoins;
    for (int& value : coins.values)
        value = each * kRoviDirazCoinValue;
    addToRandomCoins(coins, whole % kRoviDirazCoins, kRoviDirazCoinValue, each * kRoviDirazCoinValue, rules);
    coins.lit = kRoviDirazCoins;
    return coins;
}
