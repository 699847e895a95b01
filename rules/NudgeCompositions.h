// Every way of sharing 1 to 4 nudges among the three reels, in the order the searches walk them.
#pragma once

#include <array>
#include <span>

using NudgeShare = std::array<int, 3>;   // nudges of reel 0, 1, 2

inline constexpr std::array<NudgeShare, 3> kNudges1{{ {1,0,0}, {0,1,0}, {0,0,1} }};
inline constexpr std::array<NudgeShare, 6> kNudges2{{ {2,0,0}, {1,1,0}, {1,0,1}, {0,2,0}, {0,1,1}, {0,0,2} }};
inline constexpr std::array<NudgeShare, 10> kNudges3{{
    {3,0,0}, {2,1,0}, {2,0,1}, {1,2,0}, {1,0,2}, {1,1,1}, {0,3,0}, {0,2,1}, {0,1,2}, {0,0,3},
}};
inline constexpr std::array<NudgeShare, 15> kNudges4{{
    {4,0,0}, {3,1,0}, {3,0,1}, {2,2,0}, {2,0,2}, {2,1,1}, {1,3,0}, {1,0,3}, {1,2,1}, {1,1,2},
    {0,4,0}, {0,3,1}, {0,2,2}, {0,1,3}, {0,0,4},
}};

/// The compositions of n nudges (1..4); empty for any other n.
constexpr std::span<const NudgeShare> nudgeCompositions(int n)
{
    switch (n) {
    case 1: return kNudges1;
    case 2: return kNudges2;
    case 3: return kNudges3;
    case 4: return kNudges4;
    default: return {};
    }
}

constexpr bool compositionsAreComplete()
{
    for (int n = 1; n <= 4; ++n) {
        const auto list = nudgeCompositions(n);
        if (list.size() != static_cast<std::size_t>((n + 1) * (n + 2) / 2)) return false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i][0] + list[i][1] + list[i][2] != n) return false;
            for (std::size_t j = 0; j < i; ++j)
                if (list[i] == list[j]) return false;
        }
    }
    return true;
}
static_assert(compositionsAreComplete());
