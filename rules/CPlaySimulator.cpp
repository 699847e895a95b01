// The simulated machine's play loop.
#include "rules/CPlaySimulator.h"

#include "rules/GameReels.h"
#include "rules/TrailRules.h"

// Runs whole plays with instant reels and a player who never holds. playOne takes a play from its
// offers through stake, spin and nudges, then pays a feature, a line win or nothing and moves the
// payout cycles on. The steps meet in m_record, which the context is built on: offers are armed
// there, nudges and trail counts change it, and the payment reads it. The constructor turns saving
// off before resetCycles, which would otherwise save the journal and settings, and then puts the
// reels on the resting stops that call has chosen.
CPlaySimulator::CPlaySimulator(const SimulatorOptions& options, IShellMoney* shell)
    : m_options(options)
    , m_random(options.seed)
    , m_journal(JournalSetup::GameElements)
    , m_settings(kGameVariants)
    , m_shell(options.returnPercentage, options.baseStake)
    , m_reels(kReelCount, ReelThread::Instant)
    , m_context(m_record, m_reels, m_random, m_journal, m_settings, shell ? *shell : m_shell)
    , m_cycles(m_context)
    , m_outcome(m_context)
    , m_offers(m_context, m_cycles)
{
    setUpGameReels(m_reels);
    m_cycles.setSaveOnReset(false);
    m_cycles.resetCycles();
    m_reels.setPositions(m_cycles.restingStops().data());
    m_record.selectedStake = options.stake;
}

const char* CPlaySimulator::armedOffer() const
{
    // The order is the precedence: when several offers are armed, the first in this list is the
    // one reported.
    const OfferRecords& o = m_record.offers;
    if (o.holdOnWin.set) return "Hold-OnWin";
    if (o.hold3OnAPair.set) return "Hold-3OnAPair";
    if (o.reelWinDropIn.set) return "ReelWin-DropIn";
    if (o.reelWinStraight.set) return "ReelWin-Straight";
    if (o.reelWinNudgable.set) return "ReelWin-Nudgable";
    if (o.holdAfterNudge.set) return "Hold-AfterNudge";
    if (o.trailWinDropIn.set) return "TrailWin-DropIn";
    if (o.trailWinHold.set) return "TrailWin-Hold";
    if (o.trailWinNudge.set) return "TrailWin-Nudge";
    if (o.trailFour.set) return "TrailFour";
    if (o.freeNudges) return "FreeNudges";
    return nullptr;
}

void CPlaySimulator::startNewPlay()
{
    // The set-up of a play: the resting stops are remembered, nothing is held (this player
    // never holds), every reel counts as counted until the spin is decided.
    for (int r = 0; r < kReelCount; ++r)
        m_cycles.restingStops()[static_cast<std::size_t>(r)] = m_reels.stopOf(r);
    m_record.spin.held = {};
    m_record.trail.counted = { true, true, true };
    m_record.trail.bonusUsed = false;
    m_offers.makeOffers();
}

void CPlaySimulator::nudgeReel(int reel)
{
    prepareNudge(m_record, reel);
    nudgeGameReel(m_reels, reel);
    // The reel must be at rest before its code is read and counted for the trail.
    m_reels.settle();
    countReelStop(m_record, reel, m_reels.codeAt(reel, -1));
}

ReelCodes CPlaySimulator::lineCodes() const
{
    return { m_reels.codeAt(0, -1), m_reels.codeAt(1, -1), m_reels.codeAt(2, -1) };
}

// Spends the nudges one at a time and plans afresh after each: toward the best win in reach, or
// else toward trail numbers. Returns true when a nudge phase took place, so that playOne reads the
// line again.
bool CPlaySimulator::takeNudges()
{
    SpinState& spin = m_record.spin;
    if (!spin.nudgesAvailable)
        return false;
    // The nudge phase begins: holds and the hold offers of this play are gone.
    spin.nudgesAvailable = false;
    spin.nudgePhase = true;
    m_record.nudgesGiven = true;
    m_record.losingStreak = 0;
    spin.holdsEnabled = false;
    spin.heldMask = 0;
    spin.consecutiveHolds = 0;
    m_record.offers.hold3OnAPair = RowOffer{};
    m_record.offers.holdAfterNudge = RowOffer{};

    for (;;) {
        while (spin.nudgeCount > 0 && m_record.trail.position < kTrailFull) {
            WinInfo line;
            WinInfo hint;
            m_context.evaluateLine(nullptr, &line);
            m_outcome.findNudgeWin(nullptr, spin.nudgeCount, &hint);
            // A paying line is left alone unless a strictly better one is in reach: 200 with 200
            // in reach stops here, 200 with 400 goes on.
            if (line.value > 0 && hint.value <= line.value)
                break;   // take the win
            int reel = -1;
            for (int r = 0; r < kReelCount && reel < 0; ++r)
                if (hint.value > 0 && hint.nudges[static_cast<std::size_t>(r)] > 0)
                    reel = r;
            if (reel < 0)
                reel = m_outcome.mostTrailReel(m_context.currentStops().data(), spin.nudgeCount);
            nudgeReel(reel);
            --spin.nudgeCount;
        }
        // Nudges left over mean that the win was taken or the trail is full; a full trail or a
        // paying line after the last nudge ends the phase as well.
        if (spin.nudgeCount > 0 || !spin.bonusNudge || m_record.trail.position >= kTrailFull ||
            m_context.evaluateLine(nullptr, nullptr))
            break;
        // The last nudge is gone: a bonus nudge follows only when one more nudge can still win.
        WinInfo one;
        // Cleared before the search, so the outer loop can grant one bonus nudge at most.
        spin.bonusNudge = false;
        if (!m_outcome.findNudgeWin(nullptr, 1, &one) || one.value < 1)
            break;
        m_context.count("Nudges-Bonus[Offer]");
        spin.nudgeCount = 1;
    }
    spin.nudgeCount = 0;
    spin.nudgePhase = false;
    spin.bonusNudge = false;
    return true;
}

void CPlaySimulator::payLine(const WinInfo& line)
{
    countNudgableTaken(m_context, m_record.offers.reelWinNudgable, line.winIndex);
    m_record.losingStreak = 0;
    m_context.count(m_winningGames);
    m_context.count(m_reelWinningGames);
    m_cycles.awardWin(line.value, kAwardReel, line.winIndex);
    m_current.value = line.value;
    m_current.kind = PaidAs::Reel;
    m_paidReel += line.value;
    m_cyclePaid += line.value;
}

void CPlaySimulator::payFeature()
{
    const OfferRecords& offers = m_record.offers;
    if (m_record.nudgesGiven && offers.trailWinNudge.set)
        m_context.count("TrailWin-Nudge[Taken]");
    else if (offers.trailWinDropIn.set)
        m_context.count("TrailWin-DropIn[Taken]");
    m_context.count(m_winningGames);
    m_context.count(m_featureWinningGames);

    // Chosen before the offers are cleared below, because offers refers into m_record and would
    // then show them empty.
    const FeatureChoice choice = chooseFeatureFromOffers(offers, m_cycles.scaledPence(kFallbackFeaturePrize));
    if (!choice.fromOffer)
        m_context.count("TrailWin-[Error]");
    // The feature pays its planned prize; the trail and the play's offers are spent.
    TrailState& trail = m_record.trail;
    trail.counted = {};
    trail.position = 0;
    trail.heldCount = 0;
    trail.bonusUsed = false;
    trail.displayFlag = true;
    m_record.losingStreak = 0;
    m_cycles.awardWin(choice.prize, kAwardFeature, choice.kind);
    m_record.featureWon = true;
    m_record.spin.held = {};
    m_record.offers = OfferRecords{};
    // Uses the same limits as awardWin, which pays nothing outside them, so the totals hold only
    // money paid.
    const int paid = choice.prize >= 1 && choice.prize <= m_context.jackpotValue() ? choice.prize : 0;
    m_current.value = paid;
    m_current.kind = PaidAs::Feature;
    m_paidFeature += paid;
    m_cyclePaid += paid;
}

void CPlaySimulator::finishCycleFigures(bool cycleEnded)
{
    if (!cycleEnded)
        return;
    // 97000 paid on 100000 staked is recorded as 97. A play that closes more than one cycle yields
    // a single figure, as the caller passes only whether any ended.
    m_cycleReturns.push_back(m_cycleStaked > 0 ? 100.0 * static_cast<double>(m_cyclePaid) / static_cast<double>(m_cycleStaked) : 0.0);
    m_cycleStaked = 0;
    m_cyclePaid = 0;
}

SimulatedPlay CPlaySimulator::playOne()
{
    m_current = SimulatedPlay{};
    m_current.play = ++m_plays;
    startNewPlay();
    // Noted now because payFeature clears the offers.
    m_current.offer = armedOffer();

    m_cycles.startOfPlay();   // the simulated shell takes every stake
    m_cycles.playTaken();
    const int stake = m_context.playStake();
    m_current.stake = stake;
    m_staked += stake;
    m_cycleStaked += stake;
    resetTrailForSpin(m_record);
    m_outcome.decideSpin();
    m_reels.settle();
    ReelCodes codes = lineCodes();
    for (int r = 0; r < kReelCount; ++r)
        countReelStop(m_record, r, codes[static_cast<std::size_t>(r)]);
    // Nudges move the reels, so the codes read above may no longer match the line.
    if (takeNudges())
        codes = lineCodes();

    WinInfo& line = m_record.lineResult;
    evaluateCodes(stake, codes, &line);
    m_current.stops = m_context.currentStops();
    m_current.trail = m_record.trail.position;
    m_current.winIndex = line.value > 0 ? line.winIndex : -1;
    // The feature comes first: a line that also pays is not paid beside it.
    if (startsFeature(m_record, line)) {
        payFeature();
    } else if (line.value > 0) {
        payLine(line);
    } else {
        m_context.count(m_losingGames);
        ++m_record.losingStreak;
    }

    // endOfPlay may close a cycle, which shows here as a change in this count. The win has been
    // charged to the banks by then, so the carry into the next cycle takes it into account.
    const std::int64_t cyclesBefore = m_cycles.cyclesCompleted();
    m_cycles.endOfPlay();
    finishCycleFigures(m_cycles.cyclesCompleted() != cyclesBefore);
    return m_current;
}
