// The Torbelle board's rings and the script table built over them.
#include "rules/features/TorbelleBoard.h"

#include "engine/CRandom.h"

#include <algorithm>
#include <cassert>

namespace {

//  frame  value     x    y
constexpr std::array<TorbelleSegment, 24> kRing0{{
    { 77,   kTorbelleEnd,   410,  46 },
    { 78,    100,           469,  62 },
    { 79,   kTorbelleArrow, 529,  95 },
    { 56,    100,           574, 155 },
    { 57,    800,           604, 207 },
    { 58,    100,           621, 267 },
    { 59,   kTorbelleEnd,   616, 334 },
    { 60,    100,           605, 394 },
    { 61,    900,           574, 449 },
    { 62,   1000,           522, 493 },
    { 63,    100,           467, 527 },
    { 64,    600,           405, 542 },
    { 65,    100,           340, 538 },
    { 66,    400,           279, 526 },
    { 67,   kTorbelleArrow, 216, 498 },
    { 68,    800,           180, 460 },
    { 69,    100,           148, 393 },
    { 70,    100,           129, 336 },
    { 71,   kTorbelleEnd,   123, 276 },
    { 72,    500,           146, 203 },
    { 73,    300,           176, 143 },
    { 74,    200,           221, 105 },
    { 75,   kTorbelleArrow, 280,  59 },
    { 76,    100,           344,  40 },
}};

// A row's position is the segment index that scripts store, so moving a row changes which stop a
// script means and which scripts the seeded draw produces.
constexpr std::array<TorbelleSegment, 12> kRing1{{
    { 91,   kTorbelleArrow, 428, 129 },
    { 80,    500,           485, 176 },
    { 81,    100,           537, 257 },
    { 82,   kTorbelleEnd,   532, 332 },
    { 83,   1500,           485, 404 },
    { 84,   2000,           422, 447 },
    { 85,   kTorbelleArrow, 331, 464 },
    { 86,    200,           265, 414 },
    { 87,   kTorbelleEnd,   216, 339 },
    { 88,    100,           217, 256 },
    { 89,   1000,           261, 174 },
    { 90,    100,           338, 133 },
}};

// The arrow in the last row leads to the centre. No script stops on it, because allows() rejects
// an arrow whose next ring is outside the script rings.
constexpr std::array<TorbelleSegment, 8> kRing2{{
    { 92,   1000,           411, 212 },
    { 93,   1500,           456, 256 },
    { 94,   kTorbelleEnd,   458, 327 },
    { 95,   4000,           407, 379 },
    { 96,   2500,           339, 376 },
    { 97,   1000,           296, 334 },
    { 98,   5000,           287, 267 },
    { 99,   kTorbelleArrow, 344, 206 },
}};

constexpr std::array<TorbelleSegment, 1> kRing3{{
    { 100,  7000,           378, 294 },
}};

const std::array<TorbelleRing, kTorbelleRings> kRings{{
    { kRing0.data(), static_cast<int>(kRing0.size()) },
    { kRing1.data(), static_cast<int>(kRing1.size()) },
    { kRing2.data(), static_cast<int>(kRing2.size()) },
    { kRing3.data(), static_cast<int>(kRing3.size()) },
}};

constexpr int kPounds = kTorbelleHighestTotal / 100;
constexpr std::uint32_t kTableSeed = 20061218;   // fixed: the table is the same on every run
constexpr int kTriesPerScript = 400;

/// Whether a script can still be finished from a ring with spins left and pounds left to pay:
/// reachable[ring][spinsLeft][pounds].
class Reachability {
public:
    // Fills the table by rising spinsLeft, because a stop uses up one spin and anyWay() therefore
    // reads the layer for spinsLeft - 1. With that layer complete, the order of rings and pounds
    // within a layer doesn't matter.
    Reachability()
    {
        for (int spinsLeft = 1; spinsLeft <= kTorbelleMaxSpins; ++spinsLeft)
            for (int ring = kTorbelleScriptRings - 1; ring >= 0; --ring)
                for (int pounds = 0; pounds <= kPounds; ++pounds)
                    m_reachable[ring][spinsLeft][pounds] = anyWay(ring, spinsLeft, pounds);
    }

    /// Whether stopping on this segment keeps a finish reachable.
    bool allows(int ring, int segment, int spinsLeft, int pounds) const
    {
        const int value = kRings[ring].segments[segment].value;
        // The two markers are tested before the cash case: -1 / 100 is 0 in integer division, so
        // an arrow would otherwise pass as a stop that pays nothing and stays in the ring.
        if (value == kTorbelleEnd)
            return pounds == 0;
        if (value == kTorbelleArrow)
            return ring + 1 < kTorbelleScriptRings && get(ring + 1, spinsLeft - 1, pounds);
        // The amount is compared first so that the index pounds - value / 100 can't go negative.
        // With £1 and 2 spins left, a 100 segment leaves £0 and 1 spin, which an end segment can
        // finish, so it is allowed.
        return value / 100 <= pounds && get(ring, spinsLeft - 1, pounds - value / 100);
    }

    bool get(int ring, int spinsLeft, int pounds) const { return spinsLeft > 0 && m_reachable[ring][spinsLeft][pounds]; }

private:
    bool anyWay(int ring, int spinsLeft, int pounds) const
    {
        for (int segment = 0; segment < kRings[ring].count; ++segment)
            if (allows(ring, segment, spinsLeft, pounds))
                return true;
        return false;
    }

    bool m_reachable[kTorbelleScriptRings][kTorbelleMaxSpins + 1][kPounds + 1] = {};
};

/// One script of the total, each stop drawn at random among the segments that can still finish it.
TorbelleScript drawScript(const Reachability& reach, int pounds, CRandom& random)
{
    TorbelleScript script;
    script.total = pounds * 100;
    int ring = 0;
    int left = pounds;
    // Sized for ring 0, the largest ring; a bigger ring would need more room here.
    std::array<int, 24> choices{};
    for (int spin = 0; spin < kTorbelleMaxSpins; ++spin) {
        int count = 0;
        for (int segment = 0; segment < kRings[ring].count; ++segment)
            if (reach.allows(ring, segment, kTorbelleMaxSpins - spin, left))
                choices[count++] = segment;
        // Each stop taken was allowed by reach, so a finish stays open after it if the total was
        // reachable at the start. On the eighth spin this leaves just end segments with nothing
        // left to pay, so the script closes with an end.
        assert(count > 0 && "a drawn script can always be finished");
        const int segment = choices[random.random(count)];
        script.segments[spin] = segment;
        script.spins = spin + 1;
        const int value = kRings[ring].segments[segment].value;
        if (value == kTorbelleEnd)
            break;
        if (value == kTorbelleArrow)
            ++ring;
        else
            left -= value / 100;
    }
    return script;
}

bool sameScript(const TorbelleScript& a, const TorbelleScript& b)
{
    return a.total == b.total && a.spins == b.spins && a.segments == b.segments;
}

std::vector<TorbelleScript> buildTable()
{
    const Reachability reach;
    CRandom random(kTableSeed);
    std::vector<TorbelleScript> table;
    table.reserve(kTorbelleScriptCount);
    for (int pounds = 1; pounds <= kPounds; ++pounds) {
        const std::size_t first = table.size();
        const int wanted = kTorbelleScriptsPerPound[pounds - 1];
        // Duplicates use up tries too, so the loop ends even if a total has fewer distinct scripts
        // than wanted: £1 wants 24 and gets at most 9600 draws.
        for (int tries = 0; static_cast<int>(table.size() - first) < wanted && tries < wanted * kTriesPerScript; ++tries) {
            const TorbelleScript script = drawScript(reach, pounds, random);
            const auto begin = table.begin() + static_cast<std::ptrdiff_t>(first);
            if (std::none_of(begin, table.end(), [&](const TorbelleScript& s) { return sameScript(s, script); }))
                table.push_back(script);
        }
        assert(static_cast<int>(table.size() - first) == wanted && "every total has its scripts");
    }
    return table;
}

} // namespace

const TorbelleRing& torbelleRing(int ring)
{
    // Rings out of range go to the nearest one: -1 gives the outer ring and 9 the centre.
    return kRings[std::clamp(ring, 0, kTorbelleRings - 1)];
}

const std::vector<TorbelleScript>& torbelleScripts()
{
    // Built on the first call and kept until the program ends, so references and indexes into the
    // table stay good.
    static const std::vector<TorbelleScript> table = buildTable();
    return table;
}

bool isValidTorbelleScript(const TorbelleScript& script)
{
    if (script.spins < 2 || script.spins > kTorbelleMaxSpins)
        return false;
    int ring = 0;
    int paid = 0;
    // Replays the script on the rings. Segments 2, 1, 3 with 3 spins take the arrow on ring 0, 500
    // on ring 1 and then its end, so the total must be 500.
    for (int spin = 0; spin < script.spins; ++spin) {
        // An arrow on ring 2 moves ring to 3, and the next spin is refused here before the rings
        // are read.
        if (ring >= kTorbelleScriptRings)
            return false;
        const int segment = script.segments[spin];
        if (segment < 0 || segment >= kRings[ring].count)
            return false;
        const int value = kRings[ring].segments[segment].value;
        const bool last = spin == script.spins - 1;
        if ((value == kTorbelleEnd) != last)
            return false;
        if (value == kTorbelleArrow)
            ++ring;
        else if (value > 0)
            paid += value;
    }
    // sameScript() compares the unused places too, so they must hold 0.
    for (int spin = script.spins; spin < kTorbelleMaxSpins; ++spin)
        if (script.segments[spin] != 0)
            return false;
    return paid == script.total;
}
