// The part of a feature award that a feature's state plays: its planned prize in, its win out.
#pragma once

#include "app/GameContext.h"

/// The planned prize of the part being played (pence); the first part's for an index out of range.
inline int plannedPartPrize(const FeatureRecord& feature)
{
    const bool inRange = feature.partIndex >= 0 && feature.partIndex < static_cast<int>(feature.partPrizes.size());
    return feature.partPrizes[static_cast<std::size_t>(inRange ? feature.partIndex : 0)];
}

/// The part is over: its win is the part's win and counts towards the award's total.
inline void endFeaturePart(FeatureRecord& feature, int win)
{
    feature.total += win;
    feature.partWin = win;
}
