// The offers' fixed weights and chances: the reel-win rows, the kinds of reel win, the feature
// tiers of a trail win, and the reel sets whose trail numbers may make the trail stand on 4.
#pragma once

#include <array>

/// Chances of each reel-win row 0..9 in percent (the jackpot and all-cash rows are never offered).
inline constexpr std::array<int, 10> kReelWinRowWeights{ 22, 12, 11, 5, 4, 3, 2, 20, 14, 7 };
constexpr int offerWeightSum(const std::array<int, 10>& weights)
{
    int total = 0;
    for (int w : weights) total += w;
    return total;
}
static_assert(offerWeightSum(kReelWinRowWeights) == 100);

/// Rows drawn before the smallest win is given without asking the bank.
inline constexpr int kReelWinRowDraws = 8;
/// A due reel win is offered straight, as a drop-in or nudgable by these chances in 100.
inline constexpr int kStraightWeight = 15;
inline constexpr int kDropInWeight = 0;     // drop-ins are never offered as shipped
inline constexpr int kNudgableWeight = 70;
/// Per cent chance of a trail win offered as a drop-in.
inline constexpr int kTrailDropInChance = 0;

/// Feature tiers by chance: Dode Vudu 60, Rovi Diraz 30, Torbelle bonus 10.
inline constexpr std::array<int, 3> kTierWeights{ 60, 30, 10 };

/// Reel sets (bit r for reel r) whose line numbers may make the trail stand on exactly 4.
inline constexpr std::array<int, 6> kTrailFourSets{ 0b001, 0b011, 0b111, 0b010, 0b110, 0b100 };
