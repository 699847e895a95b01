// The three reel strips the game builds its reel set with: symbol codes, stop 0 first.
#pragma once

#include "rules/WinPlan.h"

#include <array>

using ReelStrip = std::array<int, kStopsPerReel>;

namespace reelstrip_detail {
constexpr int c(int symbol, int number = 0) { return makeCode(symbol, number); }
} // namespace reelstrip_detail

inline constexpr std::array<ReelStrip, kReelCount> kReelStrips = [] {
    using reelstrip_detail::c;
    return std::array<ReelStrip, kReelCount>{{
        { c(7), c(1, 1), c(6), c(3),    c(5, 2), c(1),    c(4), c(2), c(6, 1), c(1), c(3, 3), c(1),    c(4, 1), c(1),    c(5),    c(8) },
        { c(7), c(1),    c(6), c(1, 1), c(5),    c(3, 1), c(4), c(1), c(6),    c(2), c(1),    c(4, 2), c(1),    c(3),    c(5, 4), c(9) },
        { c(7), c(1, 1), c(6), c(3),    c(5),    c(1),    c(4), c(2), c(6, 3), c(1), c(3),    c(1, 1), c(4),    c(1, 2), c(5),    c(10) },
    }};
}();

constexpr int stripTrailTotal(const ReelStrip& strip)
{
    int total = 0;
    for (int code : strip) total += trailNumberOf(code);
    return total;
}
static_assert(stripTrailTotal(kReelStrips[0]) == 8 && stripTrailTotal(kReelStrips[1]) == 8 &&
              stripTrailTotal(kReelStrips[2]) == 7);

/// Every reel carries each of the symbols 1..7 at a stop with trail number 0, which is what lets
/// the stop picker always find a stop that leaves an unfinished trail unfinished.
constexpr bool everySymbolHasAPlainStop()
{
    for (const ReelStrip& strip : kReelStrips)
        for (int symbol = 1; symbol <= 7; ++symbol) {
            bool found = false;
            for (int code : strip)
                if (symbolOf(code) == symbol && trailNumberOf(code) == 0) found = true;
            if (!found) return false;
        }
    return true;
}
static_assert(everySymbolHasAPlainStop());

/// Each reel's own cash symbol sits at stop 15 and nowhere else.
constexpr bool cashSymbolsOnTheirReels()
{
    for (int r = 0; r < kReelCount; ++r)
        for (int s = 0; s < kStopsPerReel; ++s) {
            const int symbol = symbolOf(kReelStrips[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)]);
            if ((symbol >= 8) != (s == 15) || (s == 15 && symbol != 8 + r)) return false;
        }
    return true;
}
static_assert(cashSymbolsOnTheirReels());
