// What a Torbelle bonus plays for its planned prize: the whole-pound target and the script drawn
// for it, with any part of the target that no script reaches.
#pragma once

class RulesContext;

struct TorbellePlan {
    int target = 0;      // pence, whole pounds
    int script = -1;     // index into torbelleScripts()
    int remainder = 0;   // pence of the target beyond the script's total, paid after the end segment
};

/// The planned prize in whole pounds; below £1, or above the jackpot, it plays £1.
int torbelleTarget(int plannedPrize, int jackpot);

/// Draws, evenly, one of the scripts whose total is the target, never lastScript. A target above
/// every script total plays the highest total below it that has scripts, and the rest of the
/// target is the remainder; so the bonus always pays its target and the draw always ends.
TorbellePlan planTorbelle(int plannedPrize, int jackpot, int lastScript, RulesContext& rules);
