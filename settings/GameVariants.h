// The game variants and their running statistics, compiled into the program.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kMaxGameVariants = 16;
inline constexpr int kMaxVariantStatistics = 64;
/// The product tag's room in "GameSettings.dat", NUL padding included.
inline constexpr int kProductTagBytes = 32;

/// The reset actions a statistic may name; the code behind each is installed at start-up
/// (CGameSettings::setResetAction), so the settings need not know the rules.
enum class StatisticReset { None, Cycles, Count };

/// Returns the percentage a statistic charges plays at, from the variant's and the weight.
using StatisticAdjustAction = float (*)(const char* name, float percent, float weight);

/// Ascending thresholds: a statistic's band is the number of thresholds its value has reached.
struct StatisticBands {
    int count = 0;
    std::array<float, 8> thresholds{};
};

struct StatisticDefinition {
    const char* name = nullptr;   // null ends the variant's list
    StatisticReset reset = StatisticReset::None;
    float weight = 0.0f;
    StatisticAdjustAction adjust = nullptr;
    StatisticBands bands{};
    float lowerBound = 0.0f;      // 0: no bound
    float upperBound = 0.0f;      // 0: no bound
};

struct VariantDefinition {
    std::int32_t price = 0;       // pence
    std::int32_t maxPrize = 0;    // pence
    float payout = 0.0f;          // percent
    std::array<StatisticDefinition, kMaxVariantStatistics> statistics{};
};

using VariantTable = std::array<VariantDefinition, kMaxGameVariants>;

inline constexpr char kGameProductTag[] = "Torbelle";
static_assert(sizeof kGameProductTag <= kProductTagBytes);

inline constexpr VariantTable kGameVariants{{
    { 50, 7000, 78.0f, {{ { "Game", StatisticReset::Cycles, 100.0f } }} },
}};

/// A variant is defined when its first statistic has a name.
constexpr bool isVariantDefined(const VariantDefinition& variant)
{
    return variant.statistics[0].name != nullptr;
}
static_assert(isVariantDefined(kGameVariants[0]) && !isVariantDefined(kGameVariants[1]));
