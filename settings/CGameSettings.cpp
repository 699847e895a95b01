// The game settings: variants, statistics and "GameSettings.dat".
#include "settings/CGameSettings.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "engine/FileScramble.h"
#include "log/ErrorLog.h"
#include "settings/CUserOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int kValueCount = kMaxGameVariants * kMaxVariantStatistics;

// Shared by all CGameSettings objects and indexed by the reset kind. An entry nobody has set is
// empty, and runResetActions() passes over it.
std::array<StatisticResetAction, static_cast<std::size_t>(StatisticReset::Count)> gResetActions{};

std::string settingsPath()
{
    return CEngine::get().variablesFolder() + "/" + kGameSettingsFileName;
}

bool validVariant(int v)
{
    // The limit is the full table size, not m_variantCount, so rows past the last defined variant
    // can be read and set too.
    return v >= 0 && v < kMaxGameVariants;
}

std::string trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // The second search can't fail, since a character that is no blank was found above. Blanks
    // inside the text stay.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The operator's comma-separated list; a list shorter than needed repeats its last item.
std::vector<std::string> listItems(const std::string& list)
{
    std::vector<std::string> items;
    const std::string text = trimmed(list);
    std::size_t start = 0;
    // Adds at least one item, even for an empty list, and itemFor() relies on that. Two commas in
    // a row give an empty item, which the number parsers then refuse for that variant.
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

const std::string& itemFor(const std::vector<std::string>& items, int v)
{
    // With the items 80 and 85, variant 0 gets 80 and variants 1, 2 and up get 85. The result
    // refers into items, so the list must outlive it. An empty list would make size() - 1 wrap
    // round.
    return items[std::min(static_cast<std::size_t>(v), items.size() - 1)];
}

// True when built-in option key is present and holds the byte 0, which lets the file override.
bool overrideAllowed(CGameSettings::OptionLookup lookup, const char* key)
{
    // The gate is the byte zero, not the digit '0'. A missing or empty option keeps the override
    // off.
    const std::string* gate = lookup(key, CUserOptions::kBuiltIn);
    return gate != nullptr && !gate->empty() && (*gate)[0] == '\0';
}

const std::string* userOptionsLookup(std::string_view key, int kind)
{
    return CUserOptions::get().lookup(key, kind);
}

} // namespace

CGameSettings& CGameSettings::get()
{
    static CGameSettings settings;
    return settings;
}

CGameSettings::CGameSettings(const VariantTable& table)
    : m_table(table)
{
    // Counting stops at the first undefined variant, so defined variants must stand together at
    // the front of the table. The option lists are applied to just these.
    while (m_variantCount < kMaxGameVariants && isVariantDefined(m_table[static_cast<std::size_t>(m_variantCount)]))
        ++m_variantCount;
    for (std::size_t v = 0; v < m_table.size(); ++v) {
        m_price[v] = m_table[v].price;
        m_maxPrize[v] = m_table[v].maxPrize;
        m_payout[v] = m_table[v].payout;
        const auto& statistics = m_table[v].statistics;
        // The first null name ends a variant's statistics. Named ones are gathered in table order,
        // so loops over m_named skip the unused places.
        for (std::size_t s = 0; s < statistics.size() && statistics[s].name; ++s)
            m_named[static_cast<std::size_t>(m_namedCount++)] = GameStatistic{ static_cast<int>(v), static_cast<int>(s) };
    }
}

void CGameSettings::setResetAction(StatisticReset which, StatisticResetAction action)
{
    // None has no action to run, and Count would index one past the end of the array. An action
    // has to be set before load() for a failed load to run it.
    if (which != StatisticReset::None && which != StatisticReset::Count)
        gResetActions[static_cast<std::size_t>(which)] = action;
}

std::int32_t CGameSettings::maxPrize(int v) const
{
    return validVariant(v) ? m_maxPrize[static_cast<std::size_t>(v)] : 0;
}

float CGameSettings::payout(int v) const
{
    return validVariant(v) ? m_payout[static_cast<std::size_t>(v)] : 0.0f;
}

void CGameSettings::setPrice(int v, std::int32_t pence)
{
    if (validVariant(v))
        m_price[static_cast<std::size_t>(v)] = pence;
}

void CGameSettings::setMaxPrize(int v, std::int32_t pence)
{
    if (validVariant(v))
        m_maxPrize[static_cast<std::size_t>(v)] = pence;
}

void CGameSettings::setPayout(int v, float percent)
{
    if (validVariant(v))
        m_payout[static_cast<std::size_t>(v)] = percent;
}

GameStatistic CGameSettings::findStatistic(const char* name) const
{
    if (name == nullptr)
        return {};
    // Names match without regard to case, and the first in table order wins if two variants use
    // the same name. Callers take a negative variant in the result to mean not found.
    for (int i = 0; i < m_namedCount; ++i) {
        const GameStatistic found = m_named[static_cast<std::size_t>(i)];
        if (strcasecmp(m_table[static_cast<std::size_t>(found.variant)].statistics[static_cast<std::size_t>(found.statistic)].name, name) == 0)
            return found;
    }
    return {};
}

bool CGameSettings::add(GameStatistic statistic, float amount)
{
    // Expects a handle from findStatistic(); a negative variant is the one bad handle it turns
    // away. The amount may be negative, and the bounds are applied before returning.
    if (statistic.variant < 0)
        return false;
    m_values[static_cast<std::size_t>(statistic.variant)][static_cast<std::size_t>(statistic.statistic)] += amount;
    clamp();
    return true;
}

float CGameSettings::value(const char* name) const
{
    const GameStatistic found = findStatistic(name);
    // An unknown name reads as 0, the same as a statistic that stands at 0.
    if (found.variant < 0)
        return 0.0f;
    return m_values[static_cast<std::size_t>(found.variant)][static_cast<std::size_t>(found.statistic)];
}

void CGameSettings::chargePlay(std::int32_t stake)
{
    // Every named statistic is charged and then kept within its bounds, one at a time: the
    // bounds of one never depend on another, so this is clamp() after charging them all.
    for (int i = 0; i < m_namedCount; ++i) {
        const auto [v, s] = m_named[static_cast<std::size_t>(i)];
        const StatisticDefinition& statistic = m_table[static_cast<std::size_t>(v)].statistics[static_cast<std::size_t>(s)];
        // The variant's current payout is the starting point, so an operator's override changes
        // the charge. An adjust function, where there is one, replaces the percentage for this
        // statistic alone.
        float percent = payout(v);
        if (statistic.adjust)
            percent = statistic.adjust(statistic.name, percent, statistic.weight);
        // The stake is in pence and the charge in pounds: a stake of 100 at 80 per cent with
        // weight 0.5 gives 1 * (0.8 * 0.5) = 0.4.
        const double charge = stake / 100.0 * (percent / 100.0 * statistic.weight);
        float& current = m_values[static_cast<std::size_t>(v)][static_cast<std::size_t>(s)];
        // The absolute value makes a play lower the statistic even when the weight or the adjusted
        // percentage is negative.
        current -= static_cast<float>(std::fabs(charge));
        clampStatistic(statistic, current);
    }
}

int CGameSettings::band(GameStatistic found) const
{
    if (found.variant < 0)
        return 0;
    const StatisticBands& bands = m_table[static_cast<std::size_t>(found.variant)].statistics[static_cast<std::size_t>(found.statistic)].bands;
    const float current = m_values[static_cast<std::size_t>(found.variant)][static_cast<std::size_t>(found.statistic)];
    int reached = 0;
    // The highest threshold reached decides, and equality counts: with thresholds 10, 20 and 30, a
    // value of 20 gives band 2 and 9 gives band 0. The second test keeps a count that is too large
    // inside the array.
    for (int i = 0; i < bands.count && i < static_cast<int>(bands.thresholds.size()); ++i)
        if (current >= bands.thresholds[static_cast<std::size_t>(i)])
            reached = i + 1;
    return reached;
}

void CGameSettings::clampStatistic(const StatisticDefinition& statistic, float& current)
{
    // A bound of 0 means there is no bound on that side.
    if (statistic.lowerBound != 0.0f && current < statistic.lowerBound)
        current = statistic.lowerBound;
    if (statistic.upperBound != 0.0f && current > statistic.upperBound)
        current = statistic.upperBound;
}

void CGameSettings::clamp()
{
    for (int i = 0; i < m_namedCount; ++i) {
        const auto [v, s] = m_named[static_cast<std::size_t>(i)];
        clampStatistic(m_table[static_cast<std::size_t>(v)].statistics[static_cast<std::size_t>(s)],
                       m_values[static_cast<std::size_t>(v)][static_cast<std::size_t>(s)]);
    }
}

void CGameSettings::runResetActions()
{
    // An action runs once for each statistic that names it, not once per reset kind, and learns
    // from the name which one to set.
    for (const VariantDefinition& variant : m_table)
        for (std::size_t s = 0; s < variant.statistics.size() && variant.statistics[s].name; ++s) {
            const StatisticDefinition& statistic = variant.statistics[s];
            if (statistic.reset == StatisticReset::None || statistic.reset == StatisticReset::Count)
                continue;
            if (const StatisticResetAction action = gResetActions[static_cast<std::size_t>(statistic.reset)])
                action(statistic.name);
        }
}

// The values come from the file only when the whole table is there under this product's tag.
std::optional<CGameSettings::ValuesTable> CGameSettings::decode(std::string_view bytes) const
{
    CScrambleReader reader(bytes);
    char tag[kProductTagBytes];
    if (!reader.readHead() || !reader.getBytes(tag, sizeof tag))
        return std::nullopt;
    // The tag may fill the whole field with no terminator, so its length is measured within the
    // field. Another product's file is refused without a log entry.
    if (std::string_view(tag, strnlen(tag, sizeof tag)) != kGameProductTag)
        return std::nullopt;
    // Read into a local table, so a file that breaks off halfway leaves m_values untouched. The
    // order, variant by variant, must match encode().
    ValuesTable values{};
    const std::size_t valuesStart = reader.offset();
    for (auto& variant : values)
        for (float& statistic : variant)
            if (!reader.getFloat(statistic)) {
                logError("CGameSettings", "Damaged %s: the values end after %zu of %d bytes", kGameSettingsFileName,
                         bytes.size() - valuesStart, kValueCount * 4);
                return std::nullopt;
            }
    return values;
}

bool CGameSettings::adopt(const std::optional<ValuesTable>& values)
{
    // The table is replaced before the reset actions run, so they start from zeros and what they
    // set is not overwritten.
    m_values = values ? *values : ValuesTable{};
    if (!values)
        runResetActions();
    // Applies the bounds to loaded and reset values alike: a statistic left at 0 with a lower
    // bound of 5 becomes 5.
    clamp();
    return values.has_value();
}

bool CGameSettings::loadFromBytes(std::string_view bytes)
{
    return adopt(decode(bytes));
}

bool CGameSettings::load()
{
    const std::string path = settingsPath();
    bool present = true;
    std::optional<ValuesTable> values = readValues(path, present);
    // Remembered before the reset actions run, since they save the settings at once.
    if (present && !values)
        m_unread.remember(path);
    else
        m_unread.forget(path);
    // The previous copy is tried whether the file is damaged, unreadable or absent. The reset
    // actions run only when that copy fails as well.
    if (!values)
        values = readPreviousCopy(path);
    return adopt(values);
}

std::optional<CGameSettings::ValuesTable> CGameSettings::readValues(const std::string& path, bool& present) const
{
    present = true;
    std::string bytes;
    if (readWholeFile(path, bytes))
        return decode(bytes);
    // Only a file that does not exist counts as absent. One that can't be read or decoded stays
    // present, so load() remembers it and save() deals with it before writing. errno is tested
    // before any other call can change it.
    if (errno == ENOENT)
        present = false;
    else
        logError("CGameSettings", "Cannot read %s: %s", path.c_str(), std::strerror(errno));
    return std::nullopt;
}

// The copy the last save replaced, for a file that did not load (or vanished between the steps
// of a save): the statistics as they stood one save before, never reset to nothing.
std::optional<CGameSettings::ValuesTable> CGameSettings::readPreviousCopy(const std::string& path) const
{
    const std::string previous = previousCopyPath(path);
    // Needed for the call but not used afterwards: m_unread tracks the main file, not this copy.
    bool present = false;
    std::optional<ValuesTable> values = readValues(previous, present);
    if (values)
        logError("CGameSettings", "%s did not load; using its last good copy %s", path.c_str(), previous.c_str());
    return values;
}

std::string CGameSettings::encode()
{
    // The stored values themselves are brought within bounds, which is why encoding is not a const
    // operation.
    clamp();
    std::string out;
    CScrambleWriter writer(out, ScrambleKey::draw());
    // The field is zeroed first so that the bytes after the tag are defined; decode() finds the
    // tag's end by them. The tag must fit in kProductTagBytes.
    char tag[kProductTagBytes] = {};
    std::memcpy(tag, kGameProductTag, sizeof kGameProductTag);
    writer.putBytes(tag, sizeof tag);
    for (const auto& variant : m_values)
        for (float statistic : variant)
            writer.putFloat(statistic);
    return out;
}

bool CGameSettings::save()
{
    const std::string path = settingsPath();
    // Comes before the write, because writing would replace a file that load() could not read. If
    // this step fails, nothing is written and the caller gets false.
    if (!m_unread.keepBeforeSave(path))
        return false;
    if (!writeFileDurably(path, encode())) {
        logError("CGameSettings", "Cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void CGameSettings::applyUserOptions()
{
    applyOptionLists(&userOptionsLookup);
}

void CGameSettings::applyOptionLists(OptionLookup lookup)
{
    const std::string* list = nullptr;
    // The gate is tested first, so the file's list is not even looked up while the override is
    // off. The three lists are independent, and a missing one leaves its values as they are.
    if (overrideAllowed(lookup, "7") && (list = lookup("PAYOUTPERCENTAGE", CUserOptions::kFile)))
        applyPayoutList(*list);
    if (overrideAllowed(lookup, "8") && (list = lookup("PRICEOFPLAY", CUserOptions::kFile)))
        applyMoneyList(*list, m_price, "PRICEOFPLAY");
    if (overrideAllowed(lookup, "9") && (list = lookup("MAXIMUMPRIZE", CUserOptions::kFile)))
        applyMoneyList(*list, m_maxPrize, "MAXIMUMPRIZE");
}

// Percentages 0 to 100; an item that is no number or out of range leaves that variant's value.
void CGameSettings::applyPayoutList(const std::string& list)
{
    const std::vector<std::string> items = listItems(list);
    for (int v = 0; v < m_variantCount; ++v) {
        const std::string& item = itemFor(items, v);
        char* end = nullptr;
        const double percent = std::strtod(item.c_str(), &end);
        // Written as a negated range so that "nan", which strtod accepts, is refused too: every
        // comparison with it is false. An end that has not moved means no number was found.
        if (end == item.c_str() || !(percent >= 0.0 && percent <= 100.0)) {
            logError("CGameSettings", "Ignored PAYOUTPERCENTAGE item \"%s\"", item.c_str());
            continue;
        }
        m_payout[static_cast<std::size_t>(v)] = static_cast<float>(percent);
    }
}

// Whole pence, 0 or more; an item that is no such number leaves that variant's value.
void CGameSettings::applyMoneyList(const std::string& list, std::array<std::int32_t, kMaxGameVariants>& target, const char* key)
{
    const std::vector<std::string> items = listItems(list);
    for (int v = 0; v < m_variantCount; ++v) {
        const std::string& item = itemFor(items, v);
        char* end = nullptr;
        // strtol does not clear errno on success, so an old ERANGE would make a good item look too
        // large.
        errno = 0;
        const long pence = std::strtol(item.c_str(), &end, 10);
        // long can be wider than 32 bits, so a value can pass strtol without ERANGE and still not
        // fit the target.
        if (end == item.c_str() || errno == ERANGE || pence < 0 || pence > INT32_MAX) {
            logError("CGameSettings", "Ignored %s item \"%s\"", key, item.c_str());
            continue;
        }
        target[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(pence);
    }
}
