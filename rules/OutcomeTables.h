// The strips as the outcome searches read them: copies of the codes, the walks back to each win
// row, and what the searches ask of each of the 4,096 stop triples, worked out once per strips.
#pragma once

#include "rules/NudgeCompositions.h"
#include "rules/WinPlan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class ReelSet;

using ReelStops = std::array<int, kReelCount>;

inline constexpr int kStopTriples = kStopsPerReel * kStopsPerReel * kStopsPerReel;
static_assert((kStopsPerReel & (kStopsPerReel - 1)) == 0, "stops wrap by their low bits");
/// The nudge counts the triples' nudge facts cover, 1 to this.
inline constexpr int kMostNudges = 4;
/// The trail sums the triples keep, 0 to 7: enough for a trail from as low as -3 to stand on 4;
/// from lower still (no play comes there) the nudges are walked.
inline constexpr int kPassedSums = 8;

class OutcomeTables {
public:
    /// How far back a reel must be nudged to show a row, and the trail numbers passed.
    struct Walk {
        int steps = 0;
        int numbers = 0;
    };
    /// What a triple's line shows at one stake.
    struct Line {
        std::int32_t value = 0;        // the win, 0 when the line loses
        std::uint16_t numbers = 0;     // the trail numbers on the line
        std::uint8_t winIndex = 0;     // the row, 0 when the line loses
    };
    /// What nudges from a triple can do. A sharing of n nudges among the reels nudges each reel
    /// back by its share, reel 0 first, stop by stop.
    struct Nudges {
        std::uint16_t lineNumbers = 0;
        /// Per n: the most trail numbers a sharing of n nudges brings in (the line's left out),
        /// and the first reel nudged by the first sharing that brings them.
        std::array<std::uint16_t, kMostNudges> mostTrail{};
        std::array<std::uint8_t, kMostNudges> mostTrailReel{};
        /// The fewest nudges (the walks' steps) that bring some win row onto the line.
        std::uint8_t fewestToWin = 0;
        /// Per n: bit p set when some sharing of 1 to n nudges passes p trail numbers after its
        /// first nudge, for p below kPassedSums.
        std::array<std::uint8_t, kMostNudges> passedSums{};
    };

    /// Rebuilds everything from the reel set's strips when they changed since the last call.
    void refresh(const ReelSet& reels);

    int code(int reel, int stop) const { return m_codes[static_cast<std::size_t>(reel)][static_cast<std::size_t>(wrapStop(stop))]; }
    /// Bit s set when stop s of the reel shows symbol (0 to 10).
    std::uint16_t stopsShowing(int reel, int symbol) const
    {
        return m_stopsShowing[static_cast<std::size_t>(reel)][static_cast<std::size_t>(symbol)];
    }
    /// Bit s set when stop s of the reel carries a trail number below limit.
    std::uint16_t stopsNumberedBelow(int reel, int limit) const
    {
        if (limit <= 0)
            return 0;
        return m_stopsNumberedBelow[static_cast<std::size_t>(reel)][static_cast<std::size_t>(std::min(limit, kNumberLimits - 1))];
    }
    int number(int reel, int stop) const { return trailNumberOf(code(reel, stop)); }
    int symbol(int reel, int stop) const { return symbolOf(code(reel, stop)); }
    const Walk& walk(int row, int reel, int stop) const
    {
        return m_walks[static_cast<std::size_t>(row)][static_cast<std::size_t>(reel)][static_cast<std::size_t>(wrapStop(stop))];
    }

    /// The triple of three stops, each brought into 0..15.
    static int tripleOf(const int* stops)
    {
        return (wrapStop(stops[0]) * kStopsPerReel + wrapStop(stops[1])) * kStopsPerReel + wrapStop(stops[2]);
    }
    /// The line of a triple at a stake of the plans (stakeIndexOf).
    Line line(int stakeIndex, int triple) const
    {
        const auto at = static_cast<std::size_t>(stakeIndex * kStopTriples + triple);
        return Line{ m_lineValues[at], m_lineNumbers[static_cast<std::size_t>(triple)], m_lineWinIndexes[at] };
    }
    const Nudges& nudges(int triple) const { return m_nudges[static_cast<std::size_t>(triple)]; }

    /// Calls passed(p) with the trail numbers every sharing of first to last nudges has passed
    /// after each of its nudges, sharings of fewer nudges first, in the searches' order; stops at
    /// the first call that returns true, and returns whether one did.
    template <typename F>
    bool forEachPassedSum(const int* stops, int first, int last, F&& passed) const;

    /// stop brought into 0..15, counting backwards from the end for a negative stop: with 16
    /// stops a reel, the low bits of the two's complement stop.
    static constexpr int wrapStop(int stop) { return stop & (kStopsPerReel - 1); }

private:
    void buildStopMasks();
    void buildWalks();
    void buildTriple(const int* stops);

    // Trail numbers are a code's second byte, so every number is below the last limit.
    static constexpr int kNumberLimits = 257;

    unsigned m_version = ~0u;
    std::array<std::array<int, kStopsPerReel>, kReelCount> m_codes{};
    std::array<std::array<std::uint16_t, static_cast<std::size_t>(Symbol::Count)>, kReelCount> m_stopsShowing{};
    std::array<std::array<std::uint16_t, kNumberLimits>, kReelCount> m_stopsNumberedBelow{};
    std::array<std::array<std::array<Walk, kStopsPerReel>, kReelCount>, kWinRows> m_walks{};
    // The lines in three tables, so the free search's reads (a stake's values, the numbers) stay
    // in the nearest cache: values and rows per stake index and triple, numbers per triple.
    std::vector<std::uint16_t> m_lineValues;
    std::vector<std::uint8_t> m_lineWinIndexes;
    std::vector<std::uint16_t> m_lineNumbers;
    std::vector<Nudges> m_nudges;    // per triple
};

template <typename F>
bool OutcomeTables::forEachPassedSum(const int* stops, int first, int last, F&& passed) const
{
    for (int k = first; k <= last; ++k)
        for (const NudgeShare& share : nudgeCompositions(k)) {
            int sum = 0;
            for (int r = 0; r < kReelCount; ++r)
                for (int j = 1; j <= share[static_cast<std::size_t>(r)]; ++j) {
                    sum += number(r, stops[r] - j);
                    if (passed(sum))
                        return true;
                }
        }
    return false;
}
