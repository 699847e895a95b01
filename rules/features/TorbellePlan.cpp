// The Torbelle bonus's target and script.
#include "rules/features/TorbellePlan.h"

#include "rules/RulesContext.h"
#include "rules/features/TorbelleBoard.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kPounds = kTorbelleHighestTotal / 100;

using ScriptsByPound = std::array<std::vector<int>, kPounds + 1>;

// The indexes of the scripts of each whole-pound total, in table order; made once.
const ScriptsByPound& scriptsByPound()
{
    static const ScriptsByPound table = [] {
        ScriptsByPound byPound;
        const std::vector<TorbelleScript>& scripts = torbelleScripts();
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const int total = scripts[i].total;
            if (total % 100 == 0 && total / 100 >= 1 && total / 100 <= kPounds)
                byPound[static_cast<std::size_t>(total / 100)].push_back(static_cast<int>(i));
        }
        return byPound;
    }();
    return table;
}

// One of the candidates other than last, each as likely (last itself only when it is all there is).
int drawOtherThan(const std::vector<int>& candidates, int last, RulesContext& rules)
{
    const auto n = static_cast<std::uint32_t>(candidates.size());
    std::uint32_t lastAt = n;
    for (std::uint32_t i = 0; i < n; ++i)
        if (candidates[i] == last)
            lastAt = i;
    if (lastAt == n || n == 1)
        return candidates[rules.random(n)];
    std::uint32_t pick = rules.random(n - 1);
    if (pick >= lastAt)
        ++pick;
    return candidates[pick];
}

} // namespace

int torbelleTarget(int plannedPrize, int jackpot)
{
    const int target = plannedPrize / 100 * 100;
    return target < kTorbelleLowestTotal || target > jackpot ? kTorbelleLowestTotal : target;
}

TorbellePlan planTorbelle(int plannedPrize, int jackpot, int lastScript, RulesContext& rules)
{
    TorbellePlan plan;
    plan.target = torbelleTarget(plannedPrize, jackpot);
    const ScriptsByPound& byPound = scriptsByPound();
    int pounds = plan.target / 100;
    if (pounds > kPounds)
        pounds = kPounds;
    while (pounds > 1 && byPound[static_cast<std::size_t>(pounds)].empty())
        --pounds;
    const std::vector<int>& candidates = byPound[static_cast<std::size_t>(pounds)];
    if (candidates.empty()) {
        plan.remainder = plan.target;   // no script at all: the whole target is paid as the rest
        return plan;
    }
    plan.script = drawOtherThan(candidates, lastScript, rules);
    plan.remainder = plan.target - pounds * 100;
    return plan;
}
