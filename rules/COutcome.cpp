// Outcome selection.
#include "rules/COutcome.h"

#include "rules/NudgeCompositions.h"
#include "rules/ReelSet.h"
#include "rules/RulesContext.h"
#include "rules/TrailRules.h"

namespace {

constexpr int kPlaceWinAttempts = 128;
// Each try here and in the nudgable search calls placeWin, which itself draws up to 128 lines. A
// drop-in that can't be placed therefore costs 129 * 128 = 16512 drawn lines before the search
// gives up, so raise either limit with the other in mind.
constexpr int kDropInTries = 129;
constexpr int kNudgableTries = 65;
constexpr int kFreeSearchTries = 4097;
constexpr float kSpinSpeedRpm = -40.0f;
// Indexed by the reel that drops in; the value replaces the 0.25 that setTimings gave that reel.
constexpr std::array<float, kReelCount> kDropInStartWindows{ 4.5f, 4.1f, 4.5f };

int wrapStop(int stop)
{
    return OutcomeTables::wrapStop(stop);
}

} // namespace

COutcome::COutcome(RulesContext& context)
    : m_context(context)
{
}

OutcomeTables::Line COutcome::lineAt(const ReelStops& stops) const
{
    return lineAt(stops, stakeIndexOf(m_context.playStake()));
}

OutcomeTables::Line COutcome::lineAt(const ReelStops& stops, int stakeIndex) const
{
    return lineOf(OutcomeTables::tripleOf(stops.data()), stakeIndex);
}

OutcomeTables::Line COutcome::lineOf(int triple, int stakeIndex) const
{
    // Without a valid stake there is no plan to win on, so the line counts as a loss. Its numbers
    // are still reported, because the trail checks need them.
    if (stakeIndex < 0)
        return OutcomeTables::Line{ 0, m_tables.nudges(triple).lineNumbers, 0 };
    return m_tables.line(stakeIndex, triple);
}

// lineAt, numberAt, symbolAt and passesFour read the tables as they stand, so a caller must have
// refreshed them since the reels last changed. The searches below do this on entry.
void COutcome::refreshTables()
{
    m_tables.refresh(m_context.reels());
}

int COutcome::numberAt(int reel, int stop) const
{
    return m_tables.number(reel, stop);
}

int COutcome::symbolAt(int reel, int stop) const
{
    return m_tables.symbol(reel, stop);
}

// Draws a stop of the reel that shows the symbol; a negative symbol means any of 1 to 7. Returns
// -1 for a reel or symbol out of range.
int COutcome::pickStop(int reel, int symbol)
{
    refreshTables();
    if (symbol < 0)
        symbol = static_cast<int>(m_context.random(7)) + 1;
    if (reel < 0 || reel >= kReelCount || symbol < 1 || symbol > 10)
        return -1;
    // The stops that show the symbol and, on an unfinished trail, leave it unfinished. Callers
    // only ask for symbols the reel carries; the strips give each a stop without a number.
    const int trail = m_context.record().trail.position;
    // One bit per stop. With 3 steps left on the trail, only stops numbered 0 to 2 stay in the
    // mask. This judges one reel alone; the sum over the line is checked later by
    // trailCheckPasses.
    unsigned allowed = m_tables.stopsShowing(reel, symbol);
    if (trail < kTrailFull)
        allowed &= m_tables.stopsNumberedBelow(reel, kTrailFull - trail);
    // Redrawing until a stop in the mask comes up gives the allowed stops equal odds. The loop
    // ends only if the mask has at least one bit set.
    for (;;) {
        const auto stop = m_context.random(kStopsPerReel);
        if ((allowed >> stop) & 1u)
            return static_cast<int>(stop);
    }
}

// Draws one unheld reel's target for the row and writes it to the record's targets. Reels must be
// handled in the order 0, 1, 2, because the mixed sevens case looks back at the symbols of the
// first two, held or drawn.
void COutcome::placeRowOnReel(const WinPlanEntry& row, int winIndex, int reel, ReelStops& symbols)
{
    ReelStops& targets = m_context.record().spin.targets;
    auto& target = targets[static_cast<std::size_t>(reel)];
    switch (winIndex) {
    case kRowMixed7s: {
        int symbol = row.symbols[m_context.random(2)];
        if (reel == 2)   // never three sevens of one colour
            while (symbols[0] == symbols[1] && symbol == symbols[0])
                symbol = row.symbols[m_context.random(2)];
        symbols[static_cast<std::size_t>(reel)] = symbol;
        target = pickStop(reel, symbol);
        break;
    }
    case kRow50p:
    case kRow1Pound:
    case kRow2Pound:
        // The three single cash rows are consecutive, so the distance from kRow50p is the reel
        // that must show the cash: 0, 1 or 2. Reordering those rows would break this and the same
        // sum in the nudge code.
        if (reel == winIndex - kRow50p) {
            target = pickStop(reel, row.symbols[0]);
        } else {
            // A negative symbol draws from 1 to 7, so the other reels never show the symbols 8 to
            // 10 that the all-cash row uses. Stop 15 is drawn again.
            do target = pickStop(reel, -1);
            while (target == 15);
        }
        break;
    case kRowAllCash:
        target = pickStop(reel, 8 + reel);
        break;
    default:
        target = pickStop(reel, row.symbols[0]);
        break;
    }
}

// True when one of the four trail offers is set and carries a prize above zero; a set offer
// without a prize does not count.
bool COutcome::trailOfferPlansFeature() const
{
    const OfferRecords& o = m_context.record().offers;
    for (const TrailOffer* offer : { &o.trailWinHold, &o.trailWinNudge, &o.trailWinDropIn, &o.trailFour })
        if (offer->set && offer->prize > 0)
            return true;
    return false;
}

// The trail fills only through a trail offer, which plans the feature's prize: a line that
// fills it without one would start a feature from nothing and lose the offered line win.
bool COutcome::trailCheckPasses(const ReelStops& stops) const
{
    const int trail = m_context.record().trail.position;
    int running = trail;
    bool hitsFour = false;
    // The total is tested after each reel, not just at the end. From position 1, numbers 3, 0 and
    // 1 run 4, 4, 5, so the line is refused for touching 4 unless it also fills the trail. A trail
    // already on 4 is refused too if the first reel adds 0.
    for (int r = 0; r < kReelCount; ++r) {
        running += numberAt(r, stops[static_cast<std::size_t>(r)]);
        if (running == kTrailBonusPosition)
            hitsFour = true;
    }
    if (running >= kTrailFull)
        return trailOfferPlansFeature();
    return !hitsFour;
}

// Draws targets for the unheld reels until the whole line pays exactly the wanted row, leaving
// them in the record's targets. The targets are overwritten on failure as well, so they mean
// something only when this returns true. Held reels that can't belong to the row simply use up the
// attempts.
bool COutcome::placeWin(int winIndex, bool checkTrail)
{
    refreshTables();
    const WinPlan* plan = m_context.winPlan();
    if (!plan || winIndex < 0 || winIndex >= kWinRows)
        return false;
    const WinPlanEntry& row = (*plan)[static_cast<std::size_t>(winIndex)];
    ReelStops& targets = m_context.record().spin.targets;
    ReelSet& reels = m_context.reels();
    for (int attempt = 0; attempt < kPlaceWinAttempts; ++attempt) {
        ReelStops symbols{};
        for (int r = 0; r < kReelCount; ++r) {
            if (reels.isHeld(r)) {
                targets[static_cast<std::size_t>(r)] = reels.stopOf(r);
                symbols[static_cast<std::size_t>(r)] = symbolAt(r, targets[static_cast<std::size_t>(r)]);
            } else {
                placeRowOnReel(row, winIndex, r, symbols);
            }
        }
        // A losing line also reports win index 0, so the line must win as well.
        const OutcomeTables::Line line = lineAt(targets);
        // The drawn symbols may also form a different row of the plan, so the index must match
        // too.
        if (line.value <= 0 || line.winIndex != winIndex)
            continue;
        if (!checkTrail || trailCheckPasses(targets))
            return true;
    }
    return false;
}

// Finds the most valuable row that at most maxNudges steps can bring onto the line. Null stops
// mean the reels' current ones. With a null out it only answers whether a win is in reach;
// otherwise out is filled, or reset when there is none.
bool COutcome::findNudgeWin(const int* stops, int maxNudges, WinInfo* out)
{
    refreshTables();
    const ReelStops from = stops ? ReelStops{ wrapStop(stops[0]), wrapStop(stops[1]), wrapStop(stops[2]) }
                                 : m_context.currentStops();
    const int stake = m_context.playStake();
    const WinPlan* plan = winPlanFor(stake);
    const bool inReach = winInReach(m_tables.nudges(OutcomeTables::tripleOf(from.data())), maxNudges, stakeIndexOf(stake));
    // A negative stake index is never in reach, so the plan is not touched below this point
    // without a valid stake. Being in reach also means the loop will find a row, so bestRow can't
    // stay -1.
    if (!out || !inReach) {
        if (out)
            *out = WinInfo{};
        return inReach;
    }
    int bestRow = -1;
    int bestValue = 0;
    for (std::size_t i = 0; i < plan->size(); ++i) {
        const int value = rowValue((*plan)[i], stake);
        if (value <= bestValue)
            continue;   // only a strictly greater value replaces
        const int index = static_cast<int>(i);
        // The budget is shared by the reels: walks of 1, 0 and 1 steps cost 2 and fit two nudges,
        // while 1, 1 and 1 do not. A single cash row costs only the steps of its own reel.
        int totalSteps = 0;
        for (int r = 0; r < kReelCount; ++r)
            if (!isSingleCashRow(index) || r == index - kRow50p)
                totalSteps += m_tables.walk(index, r, from[static_cast<std::size_t>(r)]).steps;
        if (totalSteps > maxNudges)
            continue;
        bestRow = index;
        bestValue = value;
    }
    *out = nudgeWinInfo(bestRow, bestValue, from);
    return true;
}

WinInfo COutcome::nudgeWinInfo(int rowIndex, int value, const ReelStops& from) const
{
    // The symbols come from the first plan whatever the stake, and only the value, passed in,
    // depends on it. This relies on the plans listing the same symbols for a row.
    const WinPlanEntry& row = kWinPlans[0][static_cast<std::size_t>(rowIndex)];
    WinInfo info;
    info.value = value;
    info.winIndex = rowIndex;
    for (int r = 0; r < kReelCount; ++r) {
        const auto reel = static_cast<std::size_t>(r);
        // A reel that needn't move keeps zero steps and the number it shows now, so the totals
        // still cover the whole line.
        int steps = 0;
        int numbers = numberAt(r, from[reel]);
        if (!isSingleCashRow(rowIndex) || r == rowIndex - kRow50p) {
            const OutcomeTables::Walk& walk = m_tables.walk(rowIndex, r, from[reel]);
            steps = walk.steps;
            numbers = walk.numbers;
        }
        info.nudges[reel] = steps;
        info.number[reel] = numbers;
        info.totalNumber += numbers;
        // A row of one symbol repeats it on all three reels; a row of two gives its first, second
        // and first again.
        info.symbol[reel] = row.symbols[static_cast<std::size_t>(r % row.count)];
    }
    return info;
}

// Most that n nudges can add to the trail, with the line's own numbers if asked. The trail's
// position is not included, so callers add it before comparing with kTrailFull. An n out of range
// gives 0, even with includeLine.
int COutcome::maxTrailWithNudges(const int* stops, int n, bool includeLine)
{
    refreshTables();
    if (n < 1 || n > kMostNudges)
        return 0;   // no sharing of that many nudges
    const OutcomeTables::Nudges& facts = m_tables.nudges(OutcomeTables::tripleOf(stops));
    return (includeLine ? facts.lineNumbers : 0) + facts.mostTrail[static_cast<std::size_t>(n - 1)];
}

int COutcome::mostTrailReel(const int* stops, int n)
{
    refreshTables();
    if (n < 1 || n > kMostNudges)
        return 0;
    return m_tables.nudges(OutcomeTables::tripleOf(stops)).mostTrailReel[static_cast<std::size_t>(n - 1)];
}

bool COutcome::trailHitsFourWithNudges(const int* stops, int n)
{
    refreshTables();
    return passesFour(m_tables.nudges(OutcomeTables::tripleOf(stops)), stops, n);
}

bool COutcome::winInReach(const OutcomeTables::Nudges& facts, int maxNudges, int stakeIndex)
{
    // Every row of a plan pays, so a win is in reach exactly when the fewest nudges to any row are.
    return stakeIndex >= 0 && facts.fewestToWin <= maxNudges;
}

bool COutcome::passesFour(const OutcomeTables::Nudges& facts, const int* stops, int n) const
{
    if (n < 1)
        return false;
    // The line's own numbers are on the trail before the first nudge; the nudges must then bring
    // in exactly the rest. Numbers are never negative, so a trail past 4 never comes back to it.
    const int needed = kTrailBonusPosition - m_context.record().trail.position - facts.lineNumbers;
    if (needed < 0)
        return false;
    // Bit s of an entry says that the nudges can bring in a sum of s, and entry 0 is for one
    // nudge. From position 1 with line numbers adding up to 1, bit 2 is tested. A larger n is read
    // as kMostNudges here. Sums beyond the table's width are searched for step by step instead.
    if (needed < kPassedSums)
        return (facts.passedSums[static_cast<std::size_t>(std::min(n, kMostNudges) - 1)] >> needed) & 1u;
    return m_tables.forEachPassedSum(stops, 1, n, [needed](int sum) { return sum == needed; });
}

// Stores the targets in the record and starts the reels toward them, so the two agree. Drop-ins
// and nudgable offers pass their altered stops here, which replace the winning stops placeWin left
// in the record.
void COutcome::sendReels(const ReelStops& targets)
{
    m_context.record().spin.targets = targets;
    m_context.reels().spinTo(1, targets.data(), 1, kSpinSpeedRpm);
}

// Copies the player's holds to the reels and keeps the count of repeated holds. Returns true only
// when all three reels are held; the spin is then already sent and decideSpin must not search for
// another result.
bool COutcome::applyHolds()
{
    PlayRecord& record = m_context.record();
    SpinState& spin = record.spin;
    ReelSet& reels = m_context.reels();
    if (!spin.holdsEnabled) {
        spin.consecutiveHolds = 0;
        spin.heldMask = 0;
        reels.setHeld(-1, false);
        return false;
    }
    int mask = 0;
    for (int r = 0; r < kReelCount; ++r) {
        const bool held = spin.held[static_cast<std::size_t>(r)];
        reels.setHeld(r, held);
        // Bit r stands for reel r, so holding reels 0 and 2 gives 5.
        mask |= static_cast<int>(held) << r;
    }
    // The line's codes matter only to held reels.
    ReelStops codes{};
    if (mask == 0) {
        spin.consecutiveHolds = 0;
    } else {
        for (int r = 0; r < kReelCount; ++r)
            codes[static_cast<std::size_t>(r)] = m_context.codeAt(r, -1);
        // Only a pair, mask 3, 5 or 6, can build up a run, and its reels must show the same codes
        // as at the last hold. Holding reels 0 and 1 twice counts 1 then 2; switching to reels 0
        // and 2 starts again at 1, and a single held reel stays at 1.
        bool same = mask == 3 || mask == 5 || mask == 6;
        for (int r = 0; r < kReelCount; ++r)
            if ((mask & (1 << r)) && codes[static_cast<std::size_t>(r)] != spin.previousHeldCodes[static_cast<std::size_t>(r)])
                same = false;
        spin.consecutiveHolds = mask == spin.heldMask && same ? spin.consecutiveHolds + 1 : 1;
        spin.previousHeldCodes = codes;
    }
    // Stored only now, because the comparison above needs the mask of the previous play.
    spin.heldMask = mask;

    // Only counts the offer as taken, when the trail plus the numbers on the held reels reaches
    // the end. The spin is not changed.
    if (record.trail.heldCount > 0 && record.offers.trailWinHold.set) {
        int total = record.trail.position;
        for (int r = 0; r < kReelCount; ++r)
            if (mask & (1 << r))
                total += trailNumberOf(codes[static_cast<std::size_t>(r)]);
        if (total >= kTrailFull)
            m_context.count("TrailWin-Hold[Taken]");
    }
    if (mask != 7)
        return false;
    sendReels(m_context.currentStops());   // nothing moves
    if (record.offers.holdOnWin.set)
        m_context.count("Hold-OnWin[Taken]", winRowName(record.offers.holdOnWin.winIndex));
    return true;
}

// Staggers the unheld reels: 1.25, 1.65 and 2.05 when none is held, but 1.25 and 1.65 for reels 0
// and 2 when reel 1 is. Needs the holds applied first, and must run before honourOffer, since a
// drop-in sets its own start window.
void COutcome::setTimings()
{
    ReelSet& reels = m_context.reels();
    float delay = 1.25f;
    for (int r = 0; r < kReelCount; ++r) {
        if (reels.isHeld(r)) {
            reels.setSpinDelay(0.0f, r);
        } else {
            reels.setSpinDelay(delay, r);
            delay += 0.4f;
        }
    }
    reels.setStartWindow(0.25f, -1);
}

// Pays off holding the same pair three times running, by giving each unheld reel a symbol drawn
// from the offered row. It needs a count of exactly 3 on the offer's own reels. The offer is
// cleared either way.
COutcome::Next COutcome::takeHold3OnAPair()
{
    PlayRecord& record = m_context.record();
    SpinState& spin = record.spin;
    RowOffer& offer = record.offers.hold3OnAPair;
    const WinPlan* plan = m_context.winPlan();
    const bool taken = plan && spin.consecutiveHolds == 3 && spin.heldMask == offer.heldMask &&
                       offer.winIndex >= 0 && offer.winIndex < kWinRows;
    if (!taken) {
        offer = RowOffer{};
        return Next::Search;
    }
    const WinPlanEntry& row = (*plan)[static_cast<std::size_t>(offer.winIndex)];
    ReelStops targets = m_context.currentStops();
    for (int r = 0; r < kReelCount; ++r)
        if (!m_context.reels().isHeld(r))
            targets[static_cast<std::size_t>(r)] =
                pickStop(r, row.symbols[m_context.random(static_cast<std::uint32_t>(row.count))]);
    // Without this reset, holding the pair once more would carry on the old run; now it starts
    // again at 1.
    spin.consecutiveHolds = 0;
    spin.heldMask = 0;
    m_context.count("Hold-3OnAPair[Taken]", row.name);
    offer = RowOffer{};
    sendReels(targets);
    return Next::Done;
}

// Finds a winning line, moves one unheld reel off it by the offered distance, and adds a further
// motion to that reel. Returns false with the offer cleared when no such line turns up.
bool COutcome::tryReelDropIn()
{
    PlayRecord& record = m_context.record();
    DropInOffer& offer = record.offers.reelWinDropIn;
    const int winIndex = offer.winIndex;
    const int distance = offer.dropDistance;
    // Index and distance were copied out first, because the record is wiped here and filled again
    // only on success.
    offer = DropInOffer{};
    ReelSet& reels = m_context.reels();
    for (int attempt = 0; attempt < kDropInTries; ++attempt) {
        if (!placeWin(winIndex, true))
            continue;
        ReelStops nearMiss = record.spin.targets;
        int reel = 0;
        // Ends only if some reel is free. decideSpin sees to that by not coming here when all
        // three are held.
        do reel = static_cast<int>(m_context.random(3));
        while (reels.isHeld(reel));
        nearMiss[static_cast<std::size_t>(reel)] = wrapStop(nearMiss[static_cast<std::size_t>(reel)] + distance);
        const OutcomeTables::Line line = lineAt(nearMiss);
        const int total = record.trail.position + line.numbers;
        // The stop shown before the drop must be plain: no win of its own, no full trail and no
        // trail on 4.
        if (line.value > 0 || total >= kTrailFull || total == kTrailBonusPosition)
            continue;
        // The stronger bounce is in force for this reel just while the spin is sent, then the
        // usual values go back on.
        reels.setBounce(0.1f, 1.0f, reel);
        sendReels(nearMiss);
        reels.setBounce(0.035f, 0.35f, -1);
        reels.setStartWindow(kDropInStartWindows[static_cast<std::size_t>(reel)], reel);
        // The extra motion is added with the reels placed at the near miss; the saved state is
        // then restored, so the spin under way is not disturbed.
        reels.saveState();
        reels.setPositions(nearMiss.data());
        reels.addMotion(reel, -1, -1.0f);
        reels.restoreState();
        m_context.count("ReelWin-DropIn[Taken]", winRowName(winIndex));
        offer.set = true;   // tells the presentation a drop-in is running
        offer.winIndex = winIndex;
        offer.dropDistance = distance;
        return true;
    }
    return false;
}

// Builds a line that nudges can turn into the offered win: starts from the winning stops and steps
// unheld reels on by one, n times in all. The same reel may be drawn more than once, so n = 2 can
// take one reel from stop 5 to stop 7.
bool COutcome::tryNudgable()
{
    PlayRecord& record = m_context.record();
    SpinState& spin = record.spin;
    const int winIndex = record.offers.reelWinNudgable.winIndex;
    const WinPlan* plan = m_context.winPlan();
    if (!plan || winIndex < 0 || winIndex >= kWinRows)
        return false;
    const int prize = rowValue((*plan)[static_cast<std::size_t>(winIndex)], m_context.playStake());
    const bool singleCash = isSingleCashRow(winIndex);
    ReelSet& reels = m_context.reels();
    // A held reel does not move, so it cannot be stepped away from the win; a single cash win
    // whose own reel is held cannot be offered this way at all.
    if (singleCash && reels.isHeld(winIndex - kRow50p))
        return false;
    for (int attempt = 0; attempt < kNudgableTries; ++attempt) {
        if (!placeWin(winIndex, true))
            continue;
        ReelStops copy = spin.targets;
        const int n = static_cast<int>(m_context.random(4)) + 1;
        for (int step = 0; step < n; ++step) {
            // A single cash win always needs its own reel nudged first.
            int reel = winIndex - kRow50p;
            if (step > 0 || !singleCash) {
                do reel = static_cast<int>(m_context.random(3));
                while (reels.isHeld(reel));
            }
            copy[static_cast<std::size_t>(reel)] = wrapStop(copy[static_cast<std::size_t>(reel)] + 1);
        }
        // Searches with all n nudges and leaves the result in the record as the nudge target.
        findNudgeWin(copy.data(), n, &spin.nudgeTarget);
        const bool wins = lineAt(copy).value > 0;
        const int maxTrail = maxTrailWithNudges(copy.data(), n, true);
        const bool hitsFour = trailHitsFourWithNudges(copy.data(), n);
        // Refuses a line that already wins, that nudges could turn into more than the offered
        // prize, or whose trail could be filled or stood on 4 along the way.
        if (wins || spin.nudgeTarget.value > prize || record.trail.position + maxTrail >= kTrailFull || hitsFour)
            continue;
        sendReels(copy);
        spin.nudgesAvailable = true;
        spin.nudgeCount = n;
        // Holds back one of the n nudges as a bonus: n = 3 becomes a count of 2 with the bonus
        // flag set. Requiring n above 1 keeps the count from starting at 0.
        if (n > 1 && m_context.chance(20)) {
            m_context.count("Nudges-Bonus[Offer]");
            --spin.nudgeCount;
            spin.bonusNudge = true;
        }
        return true;
    }
    return false;
}

// Tries the first offer that is set, in this order, and no later one. Done means the reels have
// been sent; Search leaves the result to freeSearch.
COutcome::Next COutcome::honourOffer()
{
    PlayRecord& record = m_context.record();
    OfferRecords& offers = record.offers;
    if (offers.holdOnWin.set) {
        offers.holdOnWin = RowOffer{};
        return Next::Search;   // the held reels keep the win's symbols
    }
    if (offers.hold3OnAPair.set)
        return takeHold3OnAPair();
    if (offers.reelWinDropIn.set)
        return tryReelDropIn() ? Next::Done : Next::Search;
    if (offers.reelWinStraight.set) {
        const int winIndex = offers.reelWinStraight.winIndex;
        // Cleared before placing, so the offer gets one chance whether or not the win can be
        // placed.
        offers.reelWinStraight = RowOffer{};
        if (!placeWin(winIndex, true))
            return Next::Search;
        m_context.count("ReelWin-Straight[Taken]", winRowName(winIndex));
        sendReels(record.spin.targets);
        return Next::Done;
    }
    if (offers.reelWinNudgable.set)
        return tryNudgable() ? Next::Done : Next::Search;
    if (offers.holdAfterNudge.set) {
        const int winIndex = offers.holdAfterNudge.winIndex;
        offers.holdAfterNudge = RowOffer{};
        // This offer stands only if holds were available and the player held nothing.
        if (!record.spin.holdsEnabled || record.spin.heldMask != 0 || !placeWin(winIndex, false))
            return Next::Search;
        sendReels(record.spin.targets);
        m_context.count("Hold-AfterNudge[Taken]", winRowName(winIndex));
        return Next::Done;
    }
    if (offers.trailWinDropIn.set) {
        // The trail check is off because this line is meant to move the trail under its own offer.
        // The offer stays set on success and is withdrawn if the line can't be placed.
        if (placeWin(kRowAllCash, false)) {
            sendReels(record.spin.targets);
            return Next::Done;
        }
        offers.trailWinDropIn = TrailOffer{};
    }
    return Next::Search;
}

// Decides whether a losing line may be used for a free spin. Accepting can also grant nudges in
// the record, so call it last, after the win test, and send the stops whenever it returns true.
bool COutcome::acceptFree(const ReelStops& stops, int triple, int lineNumbers, int stakeIndex)
{
    PlayRecord& record = m_context.record();
    OfferRecords& offers = record.offers;
    SpinState& spin = record.spin;
    const int trail = record.trail.position;
    const int t = trail + lineNumbers;
    // Comes before the nudge offers: a line that stands the trail on 4 needs the trailFour offer,
    // and is then taken without nudges, leaving freeNudges for later.
    if (t == kTrailBonusPosition)
        return offers.trailFour.set;
    // The nudge searches answered from the stops' triple (n is 1 to 4): a win in reach, the most
    // trail with the line's numbers, the trail standing on 4.
    if (offers.freeNudges) {
        // The number of nudges is drawn anew for each candidate line, and the line must suit that
        // number.
        const int n = static_cast<int>(m_context.random(4)) + 1;
        const OutcomeTables::Nudges& facts = m_tables.nudges(triple);
        if (winInReach(facts, n, stakeIndex))
            return false;
        // Free nudges must be worth little: no win in reach, and the best trail they can make
        // neither full nor on 4. From position 1, line numbers of 1 and a best gain of 2 reach 4,
        // so the line is refused.
        const int reach = trail + facts.lineNumbers + facts.mostTrail[static_cast<std::size_t>(n - 1)];
        if (reach >= kTrailFull || reach == kTrailBonusPosition)
            return false;
        if (passesFour(facts, stops.data(), n) && !offers.trailFour.set)
            return false;
        spin.nudgesAvailable = true;
        spin.nudgeCount = n;
        offers.freeNudges = false;
        return true;
    }
    if (offers.trailWinNudge.set) {
        const int n = static_cast<int>(m_context.random(4)) + 1;
        const OutcomeTables::Nudges& facts = m_tables.nudges(triple);
        // The reverse of free nudges: here the nudges must be able to fill the trail, while still
        // giving no line win.
        if (winInReach(facts, n, stakeIndex) || trail + facts.lineNumbers + facts.mostTrail[static_cast<std::size_t>(n - 1)] < kTrailFull)
            return false;
        spin.nudgesAvailable = true;
        spin.nudgeCount = n;
        return true;
    }
    // A hold offer needs at least one number on the line to hold; a line without any falls to the
    // ordinary rule below.
    if (offers.trailWinHold.set && lineNumbers >= 1)
        return true;
    // An ordinary spin must leave the trail unfinished.
    return t < kTrailFull;
}

// Last resort when the search fails: stops without numbers, so the trail gains nothing. Only
// neighbouring reels are kept apart, so stops such as 4, 9 and 4 can still come up.
void COutcome::failSafeStops(ReelStops& stops)
{
    for (int r = 0; r < kReelCount; ++r) {
        int stop = 0;
        do stop = static_cast<int>(m_context.random(15));
        while (numberAt(r, stop) != 0 || (r > 0 && stop == stops[static_cast<std::size_t>(r - 1)]));
        stops[static_cast<std::size_t>(r)] = stop;
    }
}

// Draws losing lines until acceptFree takes one, then sends it.
void COutcome::freeSearch()
{
    // Held reels keep their stops; the others draw one each try, reel by reel.
    ReelSet& reels = m_context.reels();
    std::array<bool, kReelCount> held{};
    ReelStops stops{};
    bool anyHeld = false;
    for (int r = 0; r < kReelCount; ++r) {
        held[static_cast<std::size_t>(r)] = reels.isHeld(r);
        if (held[static_cast<std::size_t>(r)])
            stops[static_cast<std::size_t>(r)] = reels.stopOf(r);
        anyHeld = anyHeld || held[static_cast<std::size_t>(r)];
    }
    const int stakeIndex = stakeIndexOf(m_context.playStake());
    for (int attempt = 0; attempt < kFreeSearchTries; ++attempt) {
        if (anyHeld) {
            for (int r = 0; r < kReelCount; ++r)
                if (!held[static_cast<std::size_t>(r)])
                    stops[static_cast<std::size_t>(r)] = static_cast<int>(m_context.random(kStopsPerReel));
        } else {
            const std::array<std::uint32_t, kReelCount> drawn = m_context.randomEach<kReelCount>(kStopsPerReel);
            for (int r = 0; r < kReelCount; ++r)
                stops[static_cast<std::size_t>(r)] = static_cast<int>(drawn[static_cast<std::size_t>(r)]);
        }
        // Drawn stops are on the strip already; only a held reel's stop is wrapped.
        const int triple = anyHeld ? OutcomeTables::tripleOf(stops.data())
                                   : (stops[0] * kStopsPerReel + stops[1]) * kStopsPerReel + stops[2];
        const OutcomeTables::Line line = lineOf(triple, stakeIndex);
        if (line.value > 0)
            continue;
        if (acceptFree(stops, triple, line.numbers, stakeIndex)) {
            sendReels(stops);
            return;
        }
    }
    m_context.count("FindPosition[Failed]");
    failSafeStops(stops);
    PlayRecord& record = m_context.record();
    // The fail-safe line was not chosen to suit these offers, so they are withdrawn along with any
    // nudges, before the reels are sent.
    record.offers.trailWinNudge = TrailOffer{};
    record.offers.trailWinHold = TrailOffer{};
    record.offers.freeNudges = false;
    record.spin.nudgesAvailable = false;
    sendReels(stops);
}

// Settles the result of one play. Old nudge state is cleared first, because the offers and the
// free search may grant new nudges. Holds come next, since timings and searches ask which reels
// are held. Then one offer is tried, and the free search runs if that sent nothing.
void COutcome::decideSpin()
{
    refreshTables();
    PlayRecord& record = m_context.record();
    clearNudgeState(record.spin);

    const bool allHeld = applyHolds();
    setTimings();
    if (!allHeld && honourOffer() == Next::Search)
        freeSearch();

    // Starts the coming play with no trail numbers counted, no nudges given and no feature won.
    record.trail.counted = {};
    record.nudgesGiven = false;
    record.featureWon = false;
}
