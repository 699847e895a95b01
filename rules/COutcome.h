// Outcome selection: each play's three stops chosen before the reels move, from the armed offer
// or by a search for a losing position that respects the trail, and the searches around it.
#pragma once

#include "rules/OutcomeTables.h"
#include "rules/WinPlan.h"

#include <array>

class RulesContext;

class COutcome {
public:
    explicit COutcome(RulesContext& context);

    /// Decides the play and queues the spins; one call per play.
    void decideSpin();
    /// A random stop of reel showing symbol (-1: one of 1..7) that leaves an unfinished trail
    /// unfinished; -1 for a reel or symbol out of range.
    int pickStop(int reel, int symbol);
    /// Sets the targets so the line shows exactly that win; false after 128 attempts. With
    /// checkTrail the line never stands the trail on 4 on the way and fills it only when a trail
    /// offer plans the feature's prize.
    bool placeWin(int winIndex, bool checkTrail);
    /// The best win at most maxNudges nudges reach from stops (null: the present stops).
    bool findNudgeWin(const int* stops, int maxNudges, WinInfo* out);
    /// The most trail numbers any sharing of n nudges brings onto the line.
    int maxTrailWithNudges(const int* stops, int n, bool includeLine);
    /// The reel to nudge first for the most trail numbers n nudges bring in: the first reel nudged
    /// by the first sharing that brings the most; 0 for n outside 1..4.
    int mostTrailReel(const int* stops, int n);
    /// True when some sharing of 1..n nudges makes the trail stand on exactly 4 on the way; the
    /// count starts from the trail position plus the numbers the stops already show.
    bool trailHitsFourWithNudges(const int* stops, int n);

private:
    enum class Next { Done, Search };

    void refreshTables();
    /// The line the stops show at the play stake, from the tables (a loss at a stake of no plan).
    OutcomeTables::Line lineAt(const ReelStops& stops) const;
    OutcomeTables::Line lineAt(const ReelStops& stops, int stakeIndex) const;
    OutcomeTables::Line lineOf(int triple, int stakeIndex) const;
    WinInfo nudgeWinInfo(int rowIndex, int value, const ReelStops& from) const;
    int numberAt(int reel, int stop) const;
    int symbolAt(int reel, int stop) const;
    bool applyHolds();
    void setTimings();
    Next honourOffer();
    Next takeHold3OnAPair();
    bool tryReelDropIn();
    bool tryNudgable();
    void placeRowOnReel(const WinPlanEntry& row, int winIndex, int reel, ReelStops& symbols);
    bool trailOfferPlansFeature() const;
    bool trailCheckPasses(const ReelStops& stops) const;
    void freeSearch();
    bool acceptFree(const ReelStops& stops, int triple, int lineNumbers, int stakeIndex);
    /// findNudgeWin's and trailHitsFourWithNudges's answers from a triple's nudge facts.
    static bool winInReach(const OutcomeTables::Nudges& facts, int maxNudges, int stakeIndex);
    bool passesFour(const OutcomeTables::Nudges& facts, const int* stops, int n) const;
    void failSafeStops(ReelStops& stops);
    void sendReels(const ReelStops& targets);

    RulesContext& m_context;
    OutcomeTables m_tables;   // rebuilt whenever the reel set's strips change
};
