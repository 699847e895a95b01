// A feature prize split into parts that are played one after another, the repeats.
#pragma once

#include <array>

class RulesContext;

/// The parts of a feature award: parts[0] to parts[repeats], in pence, the rest 0.
struct FeatureParts {
    std::array<int, 4> parts{};
    int repeats = 0;   // parts after the first
};

/// A prize below kSplitFrom is one part. From there up to kMaxRepeats repeats are drawn and the
/// whole pounds are shared out by the split table; a split is kept only when every part is above
/// kPartAbove and the parts add up to the prize exactly. After kSplitAttempts failed tries one
/// repeat is dropped, down to the prize as one part.
FeatureParts splitFeaturePrize(int prize, RulesContext& rules);
