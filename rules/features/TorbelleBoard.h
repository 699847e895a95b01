// The Torbelle bonus board: four rings of segments on the board clip, and the table of scripts
// that say, spin by spin, where the bonus stops so that it pays exactly a planned total.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kTorbelleRings = 4;
inline constexpr int kTorbelleArrow = -1;   // segment value: play moves one ring inwards
inline constexpr int kTorbelleEnd = -2;     // segment value: the bonus ends
inline constexpr int kTorbelleMaxSpins = 8;
inline constexpr int kTorbelleScriptCount = 2562;
inline constexpr int kTorbelleLowestTotal = 100;
inline constexpr int kTorbelleHighestTotal = 7000;
/// Scripts reach rings 0 to 2; the centre never appears in one.
inline constexpr int kTorbelleScriptRings = 3;

struct TorbelleSegment {
    int frame;     // the board clip's frame that shows this segment lit
    int value;     // pence, or kTorbelleArrow / kTorbelleEnd
    int x, y;      // screen position of the segment's centre
};

struct TorbelleRing {
    const TorbelleSegment* segments;
    int count;
};

/// Ring 0 (outer, 24 segments) to ring 3 (the centre).
const TorbelleRing& torbelleRing(int ring);

/// One script: its total, its spin count and the segment stopped on at each spin (0 past the count).
struct TorbelleScript {
    std::int32_t total = 0;
    std::int32_t spins = 0;
    std::array<std::int32_t, kTorbelleMaxSpins> segments{};
};

/// Scripts per total in whole pounds, £1 to £70.
inline constexpr std::array<int, 70> kTorbelleScriptsPerPound{{
    24, 32, 40, 48, 56, 56, 48, 56, 56, 56,     // £1 to £10
    48, 48, 48, 48, 48, 48, 48, 48, 48, 48,     // £11 to £20
    40, 40, 40, 40, 40, 40, 40, 40, 40, 40,     // £21 to £30
    32, 32, 32, 32, 40, 32, 32, 32, 32, 40,     // £31 to £40
    32, 32, 32, 32, 32, 32, 24, 32, 30, 40,     // £41 to £50
    32, 32, 28, 32, 32, 32, 24, 29, 31, 32,     // £51 to £60
    24, 24, 24, 20, 32, 24, 24, 24, 24, 32,     // £61 to £70
}};
constexpr int scriptsPerPoundSum()
{
    int sum = 0;
    for (int count : kTorbelleScriptsPerPound)
        sum += count;
    return sum;
}
static_assert(scriptsPerPoundSum() == kTorbelleScriptCount);

/// The whole table, made once on first use from a fixed seed (the same table every run); it
/// never touches the engine's generator.
const std::vector<TorbelleScript>& torbelleScripts();

/// True when the script obeys the board's rules: ring 0 start, 2 to 8 spins, arrows move one
/// ring in, only the last spin on an end segment, rings 0 to 2, cash adding up to the total.
bool isValidTorbelleScript(const TorbelleScript& script);
