// Splitting a feature prize into repeats.
#include "rules/features/FeatureSplit.h"

#include "rules/RulesContext.h"
#include "rules/features/FeatureTables.h"

#include <cstdint>

namespace {

std::uint32_t drawBelow(RulesContext& rules, int n)
{
    return rules.random(static_cast<std::uint32_t>(n));
}

// One try: each part in turn takes its share from a slot of the table not yet used in this try;
// the last part is what is left. True when the parts are all big enough and add up exactly.
bool trySplit(int prize, int repeats, RulesContext& rules, std::array<int, 4>& parts)
{
    const auto& shares = kSplitShares[static_cast<std::size_t>(repeats - 1)];
    std::array<bool, kMaxRepeats> taken{};
    int pounds = prize / 100;
    for (int i = 0; i < repeats; ++i) {
        std::uint32_t slot = 0;
        do slot = drawBelow(rules, repeats);
        while (taken[slot]);
        taken[slot] = true;
        const SplitShare& share = shares[slot];
        const int percent = share.base + static_cast<int>(drawBelow(rules, share.range));
        const int sharePounds = percent * pounds / 100;
        parts[static_cast<std::size_t>(i)] = sharePounds * 100;
        pounds -= sharePounds;
    }
    parts[static_cast<std::size_t>(repeats)] = pounds * 100;
    int sum = 0;
    for (int i = 0; i <= repeats; ++i) {
        if (parts[static_cast<std::size_t>(i)] <= kPartAbove)
            return false;
        sum += parts[static_cast<std::size_t>(i)];
    }
    return sum == prize;
}

} // namespace

FeatureParts splitFeaturePrize(int prize, RulesContext& rules)
{
    FeatureParts single;
    single.parts[0] = prize;
    if (prize < kSplitFrom)
        return single;
    int repeats = static_cast<int>(drawBelow(rules, kMaxRepeats + 1));
    int attemptsLeft = kSplitAttempts;
    while (repeats > 0) {
        FeatureParts split;
        split.repeats = repeats;
        // A good split is kept before the tries are counted, so the parts always match the repeats.
        if (trySplit(prize, repeats, rules, split.parts))
            return split;
        if (--attemptsLeft < 0) {
            --repeats;
            attemptsLeft = kSplitAttempts;
        }
    }
    return single;
}
