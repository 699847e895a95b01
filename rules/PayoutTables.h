// The payout cycles' fixed numbers: how a cycle's budget is shared between its two banks, the
// jackpots of each of the four cycles, and the odds and pacing by which a feature or a reel win
// falls due as a cycle goes on.
#pragma once

#include <array>
#include <cstdint>

/// The share in per cent of a cycle's budget that goes to its reel bank; the rest is the feature bank's.
inline constexpr int kReelBankPercent = 40;
/// Jackpots each of the four cycles may give.
inline constexpr std::array<std::int32_t, 4> kJackpotsPerCycle{ 1, 1, 2, 1 };

/// The odds tables are read by tenths of the cycle played (0 to 9).
inline constexpr int kDueOddsBandPercent = 10;
/// Per cent chance of a feature falling due, by tenth of the cycle.
inline constexpr std::array<int, 10> kFeatureDueOdds{ 4, 3, 4, 3, 4, 3, 4, 3, 8, 100 };
/// Per cent chance of a reel win falling due, by tenth of the cycle.
inline constexpr std::array<int, 10> kReelWinDueOdds{ 11, 12, 15, 14, 13, 15, 11, 17, 25, 85 };

/// A feature is never due while the feature bank holds this many pence or fewer.
inline constexpr int kFeatureDueBankAbove = 500;
/// A reel win is never due while the reel bank holds fewer pence than this.
inline constexpr int kReelWinBankFloor = 50;
/// The jackpot needs more than this per cent of the reel bank's start still in it.
inline constexpr int kJackpotBankPercentAbove = 25;
/// Pacing: a due draw stands only while the share of the cycle played, in steps of this many
/// per cent, is not behind the share of the bank spent in the same steps.
inline constexpr int kFeaturePacingStepPercent = 20;
inline constexpr int kReelWinPacingStepPercent = 6;
