// The gamble ladder's tables: the odds of each rung, the reels shown for it, and the turn's chance.
#pragma once

#include <array>

/// Rungs 0..6 are the win plan rows Cherries to Red7s; rung 7 is the jackpot.
inline constexpr int kRungCount = 8;

/// Per cent chance of winning a turn on each rung (never from the jackpot).
inline constexpr std::array<int, kRungCount> kGambleOdds{ 50, 50, 40, 25, 20, 15, 10, 0 };
/// A turn's chance when a reel win is due, whatever the rung.
inline constexpr int kDueGambleChance = 85;

/// The symbol ids the reels show for each rung after a turn (reels 1, 2, 3).
inline constexpr std::array<std::array<int, 3>, kRungCount> kLadderCombinations{{
    { 1, 1, 1 },   // Cherries
    { 3, 2, 3 },   // Mixed7s
    { 4, 4, 4 },
    { 5, 5, 5 },
    { 6, 6, 6 },
    { 3, 3, 3 },   // Blue7s
    { 2, 2, 2 },   // Red7s
    { 7, 7, 7 },   // the jackpot
}};

/// The two rungs on which a win may be exchanged, and the feature each gives.
struct ExchangeRung {
    int rung;
    int featureKind;          // 0 Dode Vudu, 1 Rovi Diraz
    const char* journalEntry; // sub-element of "Gamble"
};
inline constexpr std::array<ExchangeRung, 2> kExchangeRungs{{
    { 3, 0, "Exchange#1" },
    { 5, 1, "Exchange#2" },
}};
/// The index in kExchangeRungs of the rung, or -1 on a rung without an exchange.
constexpr int exchangeIndexOf(int rung)
{
    for (std::size_t i = 0; i < kExchangeRungs.size(); ++i)
        if (kExchangeRungs[i].rung == rung) return static_cast<int>(i);
    return -1;
}

/// The chance in per cent of winning the turn: 85 when a reel win is due, otherwise the rung's
/// odds; divided (integer division) by the loss divisor, which grows with every lost turn.
constexpr int gambleChance(int rung, bool reelWinDue, int lossDivisor)
{
    const int base = reelWinDue ? kDueGambleChance : rung >= 0 && rung < kRungCount ? kGambleOdds[static_cast<std::size_t>(rung)] : 0;
    return lossDivisor > 0 ? base / lossDivisor : base;
}
