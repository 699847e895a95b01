// The game settings: per-variant money parameters and the running statistics of "GameSettings.dat".
#pragma once

#include "engine/CUnreadFiles.h"
#include "log/ErrorLog.h"
#include "settings/GameVariants.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The settings' file in the variables folder.
inline constexpr const char* kGameSettingsFileName = "GameSettings.dat";

/// The code behind a statistic's reset action; it receives the statistic's name.
using StatisticResetAction = void (*)(const char* name);

/// A statistic looked up once by name (the variant table never changes under a settings
/// object, so it stays valid); variant -1 when no statistic has the name.
struct GameStatistic {
    int variant = -1;
    int statistic = -1;
};

class CGameSettings {
public:
    /// The one process-wide settings object, over the game's variant table.
    static CGameSettings& get();

    /// Settings over a variant table (the game's, or a test's); the table must outlive them.
    explicit CGameSettings(const VariantTable& table = kGameVariants);

    /// Installs the code of a reset action for every settings object (at start-up).
    static void setResetAction(StatisticReset which, StatisticResetAction action);

    /// A variant's price of play and maximum prize in pence, payout in percent; 0 for v outside 0..15.
    std::int32_t price(int v) const { return v >= 0 && v < kMaxGameVariants ? m_price[static_cast<std::size_t>(v)] : 0; }
    std::int32_t maxPrize(int v) const;
    float payout(int v) const;
    /// Ignored for v outside 0..15.
    void setPrice(int v, std::int32_t pence);
    void setMaxPrize(int v, std::int32_t pence);
    void setPayout(int v, float percent);

    /// The number of defined variants counted from the first.
    int variantCount() const { return m_variantCount; }

    /// The first statistic of that name, letters compared without regard to case.
    GameStatistic findStatistic(const char* name) const;
    /// Adds to the first statistic of that name, then clamps. False when no statistic has the name.
    bool add(const char* name, float amount) { return add(findStatistic(name), amount); }
    bool add(GameStatistic statistic, float amount);
    /// The value of that statistic; 0 when none.
    float value(const char* name) const;
    /// Charges a play's stake to every statistic: -|stake / 100 * (payout / 100 * weight)|.
    void chargePlay(std::int32_t stake);
    /// The band of that statistic; 0 when none or when it has no bands.
    int band(const char* name) const { return band(findStatistic(name)); }
    int band(GameStatistic statistic) const;

    /// Reads "GameSettings.dat" from the variables folder. True when the values came from it;
    /// otherwise (missing, foreign, damaged) every reset action runs and the result is false.
    /// A file that is there but did not load is remembered, so that no save loses it.
    bool load();
    /// Writes "GameSettings.dat" durably; false when it cannot be written. A file there that did
    /// not load is first kept aside under a dated name (one log line naming both); when it
    /// cannot be kept, nothing is written and the result is false.
    bool save();

    /// load() over a file image (empty for a missing file).
    bool loadFromBytes(std::string_view bytes);
    /// The file image save() writes, under a fresh key; clamps first.
    std::string encode();

    /// Applies the operator's "PAYOUTPERCENTAGE", "PRICEOFPLAY" and "MAXIMUMPRIZE" lists from
    /// "User.ini", each only where built-in option "7", "8" or "9" holds the byte 0.
    void applyUserOptions();
    /// The same over any option source: lookup(key, kind) as CUserOptions answers it.
    using OptionLookup = const std::string* (*)(std::string_view key, int kind);
    void applyOptionLists(OptionLookup lookup);

    /// The raw values table and the definitions behind it (for the meters tool).
    float statistic(int v, int s) const { return m_values[v][s]; }
    /// Puts a statistic back as a snapshot of the play in progress held it (a restart).
    void setStatistic(int v, int s, float value) { m_values[v][s] = value; }
    const VariantTable& definitions() const { return m_table; }

private:
    using ValuesTable = std::array<std::array<float, kMaxVariantStatistics>, kMaxGameVariants>;

    std::optional<ValuesTable> decode(std::string_view bytes) const;
    /// The values of the file at path; present is false when there is no file.
    std::optional<ValuesTable> readValues(const std::string& path, bool& present) const;
    std::optional<ValuesTable> readPreviousCopy(const std::string& path) const;
    bool adopt(const std::optional<ValuesTable>& values);
    void runResetActions();
    void clamp();
    /// One statistic's value kept within its bounds (a bound of 0 is none).
    static void clampStatistic(const StatisticDefinition& statistic, float& current);
    void applyPayoutList(const std::string& list);
    void applyMoneyList(const std::string& list, std::array<std::int32_t, kMaxGameVariants>& target, const char* key);

    const VariantTable& m_table;
    int m_variantCount = 0;
    // Every statistic with a name, in table order: variant by variant, up to the first unnamed.
    std::array<GameStatistic, kMaxGameVariants * kMaxVariantStatistics> m_named{};
    int m_namedCount = 0;
    std::array<std::int32_t, kMaxGameVariants> m_price{};
    std::array<std::int32_t, kMaxGameVariants> m_maxPrize{};
    std::array<float, kMaxGameVariants> m_payout{};
    ValuesTable m_values{};
    CUnreadFiles m_unread{"CGameSettings", logError};   // a file that did not load, until kept aside
};
