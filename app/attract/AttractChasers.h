// The attract chases: which lamp pictures each group runs over, and its chases in playing order.
#pragma once

#include "app/attract/LampChaser.h"

#include <array>

/// One lamp picture: its media name and instance.
struct LampName {
    const char* name;
    int index;
};

/// The nudge ladder; as a chase sequence it runs "Nudges#Numbers" 3, 2, 1, 0, then "Nudges#Nudges".
inline constexpr std::array<LampName, 5> kNudgeLamps{{
    { "Nudges#Nudges",  0 },
    { "Nudges#Numbers", 0 },
    { "Nudges#Numbers", 1 },
    { "Nudges#Numbers", 2 },
    { "Nudges#Numbers", 3 },
}};

/// The feature trail, "Trail#Numbers" 0 to 7 (so the chase sequence runs 7 down to 0).
inline constexpr const char* kTrailLampName = "Trail#Numbers";
inline constexpr int kTrailLampCount = 8;
/// The eight symbol lamps of the selected stake's win plan panel, instances 0 to 7.
inline constexpr int kWinPlanLampCount = 8;

// Each row: mode, count, direction, period in seconds.
inline constexpr std::array<ChaserPattern, 3> kNudgeChasers{{
    { ChaserMode::AllButOne, 5, +1, 0.0625f },
    { ChaserMode::OneLit,    5, +1, 0.0625f },
    { ChaserMode::Flashing,  8,  0, 0.0625f },
}};

inline constexpr std::array<ChaserPattern, 6> kTrailChasers{{
    { ChaserMode::AllButOne, 7, -1, 0.0625f },
    { ChaserMode::OneLit,    3, -1, 0.0625f },
    { ChaserMode::Flashing,  5,  0, 0.125f },
    { ChaserMode::Flashing,  5,  0, 0.0625f },
    { ChaserMode::Flashing,  5,  0, 0.03125f },
    { ChaserMode::AllLit,    1,  0, 2.0f },
}};

inline constexpr std::array<ChaserPattern, 6> kWinPlanChasers{{
    { ChaserMode::Flashing,  5,  0, 0.125f },
    { ChaserMode::Flashing,  5,  0, 0.0625f },
    { ChaserMode::Flashing,  5,  0, 0.03125f },
    { ChaserMode::AllButOne, 7, -1, 0.0625f },
    { ChaserMode::OneLit,    3, -1, 0.0625f },
    { ChaserMode::AllLit,    1,  0, 2.0f },
}};

static_assert(kNudgeChasers.size() <= ChaserGroup::kMaxChasers && kTrailChasers.size() <= ChaserGroup::kMaxChasers &&
              kWinPlanChasers.size() <= ChaserGroup::kMaxChasers);
static_assert(kNudgeLamps.size() <= LampChaser::kMaxLamps && kTrailLampCount <= LampChaser::kMaxLamps &&
              kWinPlanLampCount <= LampChaser::kMaxLamps);
