// Building the outcome searches' tables from the strips.
#include "rules/OutcomeTables.h"

#include "rules/ReelSet.h"

#include <algorithm>

// buildTriple narrows each line value to std::uint16_t, so a prize above 65,535 would wrap
// silently. This check turns such a plan into a compile error.
static_assert(largestWin() <= 0xFFFF, "the line values are kept in 16 bits");

// The steps run in dependency order: the codes are copied first because every later step reads
// them through number() and symbol(), and the walks come before the triples because buildTriple
// takes its fewest nudges from them. An unchanged strip version returns at once, so repeated calls
// cost one comparison.
void OutcomeTables::refresh(const ReelSet& reels)
{
    const unsigned version = reels.stripVersion();
    if (version == m_version)
        return;
    m_version = version;
    for (int r = 0; r < kReelCount; ++r)
        for (int s = 0; s < kStopsPerReel; ++s)
            m_codes[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)] = reels.codeAt(r, s);
    buildStopMasks();
    buildWalks();
    m_lineValues.assign(kStakes.size() * kStopTriples, 0);
    m_lineWinIndexes.assign(kStakes.size() * kStopTriples, 0);
    m_lineNumbers.assign(kStopTriples, 0);
    // Fresh entries are required, not just the right size: buildTriple adds to lineNumbers, so
    // values left from earlier strips would be counted again.
    m_nudges.assign(kStopTriples, Nudges{});
    for (int a = 0; a < kStopsPerReel; ++a)
        for (int b = 0; b < kStopsPerReel; ++b)
            for (int c = 0; c < kStopsPerReel; ++c) {
                const ReelStops stops{ a, b, c };
                buildTriple(stops.data());
            }
}

void OutcomeTables::buildStopMasks()
{
    for (int r = 0; r < kReelCount; ++r) {
        auto& showing = m_stopsShowing[static_cast<std::size_t>(r)];
        auto& below = m_stopsNumberedBelow[static_cast<std::size_t>(r)];
        showing = {};
        below = {};
        for (int s = 0; s < kStopsPerReel; ++s) {
            const auto bit = static_cast<std::uint16_t>(1u << s);
            // A symbol beyond the mask array is skipped here, but its stop still enters the number
            // masks below.
            if (symbol(r, s) < static_cast<int>(showing.size()))
                showing[static_cast<std::size_t>(symbol(r, s))] |= bit;
            // The stop joins every limit above its number: a 3 sets its bit for limits 4 to 256,
            // so a lookup needs no loop.
            for (int limit = number(r, s) + 1; limit < kNumberLimits; ++limit)
                below[static_cast<std::size_t>(limit)] |= bit;
        }
    }
}

void OutcomeTables::buildWalks()
{
    const WinPlan& rows = kWinPlans[0];   // the plans differ only in their prizes
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (int r = 0; r < kReelCount; ++r)
            for (int s = 0; s < kStopsPerReel; ++s) {
                Walk walk;
                walk.numbers = number(r, s);
                // The walk goes backwards, and code() wraps stops below 0. Numbers include the
                // starting stop and the stop reached: from stop 1 to a match at stop 15, steps is
                // 2 and the numbers of stops 1, 0 and 15 are added.
                while (walk.steps < kStopsPerReel && !rowHasSymbol(rows[row], symbol(r, s - walk.steps))) {
                    ++walk.steps;
                    walk.numbers += number(r, s - walk.steps);
                }
                if (walk.steps == kStopsPerReel)
                    walk.steps = kStopsPerReel + 1;   // the reel never shows the row
                m_walks[row][static_cast<std::size_t>(r)][static_cast<std::size_t>(s)] = walk;
            }
}

void OutcomeTables::buildTriple(const int* stops)
{
    const int triple = tripleOf(stops);
    const ReelCodes codes{ code(0, stops[0]), code(1, stops[1]), code(2, stops[2]) };
    for (std::size_t i = 0; i < kStakes.size(); ++i) {
        WinInfo info;
        evaluateCodes(kStakes[i], codes, &info);
        const std::size_t at = i * kStopTriples + static_cast<std::size_t>(triple);
        m_lineValues[at] = static_cast<std::uint16_t>(info.value);   // no win is above largestWin()
        m_lineWinIndexes[at] = static_cast<std::uint8_t>(info.winIndex);
        m_lineNumbers[static_cast<std::size_t>(triple)] = static_cast<std::uint16_t>(info.totalNumber);
    }

    Nudges& facts = m_nudges[static_cast<std::size_t>(triple)];
    // back[r][k]: the trail numbers k nudges of reel r bring in.
    std::array<std::array<int, kMostNudges + 1>, kReelCount> back{};
    for (int r = 0; r < kReelCount; ++r) {
        facts.lineNumbers = static_cast<std::uint16_t>(facts.lineNumbers + number(r, stops[r]));
        // Running sums, with entry 0 left at 0, so a reel without a share adds nothing.
        for (int k = 1; k <= kMostNudges; ++k)
            back[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] =
                back[static_cast<std::size_t>(r)][static_cast<std::size_t>(k - 1)] + number(r, stops[r] - k);
    }
    // Kept across the n loop, so the bits for n also hold the sums of fewer nudges, as passedSums
    // promises.
    unsigned passed = 0;
    for (int n = 1; n <= kMostNudges; ++n) {
        // Starting at -1 lets the first sharing count even when it brings in 0.
        int most = -1;
        int mostReel = 0;
        for (const NudgeShare& share : nudgeCompositions(n)) {
            const int sum = back[0][static_cast<std::size_t>(share[0])] + back[1][static_cast<std::size_t>(share[1])] +
                            back[2][static_cast<std::size_t>(share[2])];
            if (sum <= most)
                continue;   // only more replaces: the first sharing of the most is kept
            most = sum;
            // Reels are nudged in order, so the first nonzero share moves first: {0,2,1} gives
            // reel 1.
            mostReel = share[0] > 0 ? 0 : share[1] > 0 ? 1 : 2;
        }
        facts.mostTrail[static_cast<std::size_t>(n - 1)] = static_cast<std::uint16_t>(most);
        facts.mostTrailReel[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>(mostReel);
        // Returning false keeps the walk going through every sharing of n. Sums passed at 2 and
        // then 5 set bits 2 and 5; sums of 8 or more are dropped.
        forEachPassedSum(stops, n, n, [&passed](int sum) {
            if (sum >= 0 && sum < kPassedSums)
                passed |= 1u << sum;
            return false;
        });
        facts.passedSums[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>(passed);
    }

    // Three reels at the never-shows count of 17 make 51, the largest sum a row can reach, which
    // also fits the 8-bit field.
    int fewest = 3 * (kStopsPerReel + 1);
    for (int row = 0; row < kWinRows; ++row) {
        int steps = 0;
        // A single cash row needs just its own reel, so the row after kRow50p counts reel 1 alone;
        // other rows add up all three walks.
        for (int r = 0; r < kReelCount; ++r)
            if (!isSingleCashRow(row) || r == row - kRow50p)
                steps += walk(row, r, stops[r]).steps;
        fewest = std::min(fewest, steps);
    }
    facts.fewestToWin = static_cast<std::uint8_t>(fewest);
}
