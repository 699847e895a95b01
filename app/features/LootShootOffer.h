// Rovi Diraz's offers: the value of each from the part's planned prize, and the £2 coins of the
// grid that show it. An offer is paid in whole £2 coins, at least one; an offer of more coins
// than the grid holds lights every coin and shares its coins out over them, so that each lit
// coin carries a whole number of £2 and the coins together carry the whole offer.
#pragma once

#include "rules/features/FeatureTables.h"

#include <array>

class RulesContext;

struct LootShootCoins {
    std::array<int, kRoviDirazCoins> values{};   // pence each coin carries; 0 for a coin not lit
    int lit = 0;                                 // coins lit
    int total = 0;                               // pence of the whole offer
};

/// The offer made while offersLeft offers remain (3, 2, 1): the plan itself when offersLeft is
/// the plan's position, otherwise a draw between a quarter of the plan and the plan.
int drawLootShootOffer(int plannedPrize, int offersLeft, int planPosition, RulesContext& rules);

/// The coins lit for an offer, chosen at random among the grid's coins; never more draws than
/// coins to light.
LootShootCoins lightLootShootCoins(int offer, RulesContext& rules);
