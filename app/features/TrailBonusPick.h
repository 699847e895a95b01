// The set-up of a trail bonus: the five options' values from the trail numbers in view, the option
// chosen by chance among those its rules accept, and the skill flag.
#pragma once

#include <array>

class ReelSet;
class RulesContext;

/// What the bonus is played with: the permission to reach 8, the five options' values, the
/// option chosen and whether Cancel steers the cycling (the skill flag).
struct TrailBonusPick {
    bool permission = false;
    int boost = 0;            // the trail position Boost gives
    int selectorTop = 0;      // the Selector counts 1 to this, never 4
    int addAgain = 0;         // 4 + the trail numbers on the line
    int numbersInView = 0;    // 4 + the trail numbers of the nine stops in view
    int skillShotTop = 0;
    int option = -1;          // TrailBonusOption
    bool skill = false;
};

/// The trail numbers in view: for each reel the stop before the line's, the line's and the one after.
using TrailNumbersInView = std::array<int, 9>;

/// The trail numbers the reels show now, wrapping around each strip.
TrailNumbersInView trailNumbersInView(const ReelSet& reels);

/// The set-up draws, in the order the bonus makes them: the option values, the option (drawn
/// again until its rules accept it) and, with permission, the skill flag.
TrailBonusPick pickTrailBonus(bool permission, const TrailNumbersInView& inView, RulesContext& rules);
