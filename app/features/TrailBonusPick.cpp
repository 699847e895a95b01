// The draws that set up a trail bonus.
#include "app/features/TrailBonusPick.h"

#include "rules/ReelSet.h"
#include "rules/RulesContext.h"
#include "rules/TrailRules.h"
#include "rules/features/FeatureTables.h"

#include <cstdint>

namespace {

constexpr int kOptions = static_cast<int>(TrailBonusOption::Count);
constexpr int kSkillPercent = 50;   // the skill flag's chance, with permission

std::uint32_t drawBelow(RulesContext& rules, int n)
{
    return rules.random(static_cast<std::uint32_t>(n));
}

// Boost and Selector always do; the others only where they cannot give 8 without permission.
bool accepts(const TrailBonusPick& pick, TrailBonusOption option)
{
    switch (option) {
    case TrailBonusOption::Boost:
    case TrailBonusOption::Selector:      return true;
    // Add Again needs a trail number on the line: with none its value stays at 4 and the trail
    // would not move. A line total of 4 gives 8, which needs permission.
    case TrailBonusOption::AddAgain:      return pick.addAgain > kTrailBonusPosition && (pick.addAgain < kTrailFull || pick.permission);
    case TrailBonusOption::NumbersInView: return pick.numbersInView < kTrailFull || pick.permission;
    case TrailBonusOption::SkillShot:     return pick.permission;
    case TrailBonusOption::Count:         break;
    }
    return false;
}

} // namespace

TrailBonusPick pickTrailBonus(bool permission, const TrailNumbersInView& inView, RulesContext& rules)
{
    TrailBonusPick pick;
    pick.permission = permission;
    // Without permission the draw of 0 to 2 takes 1 to 3 off the full trail of 8, leaving 5 to 7.
    pick.boost = permission ? kTrailFull : kTrailFull - (1 + static_cast<int>(drawBelow(rules, 3)));
    pick.selectorTop = permission ? kTrailFull : kTrailFull - (1 + static_cast<int>(drawBelow(rules, 2)));
    int onLine = 0, all = 0;
    for (std::size_t i = 0; i < inView.size(); ++i) {
        all += inView[i];
        // Each reel fills three entries in a row, so the line's stops are entries 1, 4 and 7.
        if (i % 3 == 1)
            onLine += inView[i];
    }
    pick.addAgain = kTrailBonusPosition + onLine;
    pick.numbersInView = kTrailBonusPosition + all;
    pick.skillShotTop = kSkillShotHighest;
    // The loop can end whatever the reels show, because Boost and Selector are accepted in every
    // case.
    do pick.option = static_cast<int>(drawBelow(rules, kOptions));
    while (!accepts(pick, static_cast<TrailBonusOption>(pick.option)));
    // Without permission the && stops before the draw, so no random number is used up.
    pick.skill = permission && static_cast<int>(drawBelow(rules, 100)) < kSkillPercent;
    return pick;
}

TrailNumbersInView trailNumbersInView(const ReelSet& reels)
{
    TrailNumbersInView numbers{};
    for (int reel = 0; reel < kReelCount; ++reel) {
        const int length = reels.stripLength(reel);
        const int line = reels.stopOf(reel);
        for (int offset = -1; offset <= 1; ++offset) {
            const int stop = length > 0 ? (line + offset + length) % length : line;
            numbers[static_cast<std::size_t>(reel * 3 + offset + 1)] = trailNumberOf(reels.codeAt(reel, stop));
        }
    }
    return numbers;
}
