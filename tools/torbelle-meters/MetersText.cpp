// The readable view: one section per file, aligned columns.
#include "tools/torbelle-meters/MetersOutput.h"

#include "engine/Money.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"
#include "tools/common/WesternText.h"

#include <array>

namespace {

/// How an element's values read: counts, money in pence, or a feature's "Cash" (pence) and
/// "Games" (a count), whose sum in the total means nothing.
enum class MeterKind { Count, Money, Feature };

// The name is matched exactly, upper and lower case included, against the journal element's own
// name.
struct MeterShown {
    const char* element;
    MeterKind kind;
};

// Names that are not listed here fall back to plain counts, so a money meter left out of this
// table would show its raw pence without a pound sign. An element marked as Feature prints no
// total at all.
inline constexpr std::array<MeterShown, 7> kMeterKinds{{
    { "CashIn",        MeterKind::Money },
    { "CashOut",       MeterKind::Money },
    { "ReelWins",      MeterKind::Money },
    { "RemainingCash", MeterKind::Money },
    { "CashGrab",      MeterKind::Feature },
    { "LootShoot",     MeterKind::Feature },
    { "Torbelle",      MeterKind::Feature },
}};

MeterKind meterKindOf(const std::string& element)
{
    for (const MeterShown& shown : kMeterKinds)
        if (element == shown.element)
            return shown.kind;
    return MeterKind::Count;
}

// The two name widths go with the two indents: 2 spaces plus 40 and 6 spaces plus 36 both end at
// column 42, so values of elements and of their entries line up. Change one width or indent and
// the other has to follow.
constexpr std::size_t kNameWidth = 40;
constexpr std::size_t kEntryWidth = 36;
constexpr std::size_t kValueWidth = 12;

// The two escaped bytes are the pound sign in UTF-8, so this text must not go through
// westernToUtf8 again; printMeterLine converts the name but passes the value on as it is.
std::string pounds(std::int32_t pence)
{
    return "\xC2\xA3" + formatMoney(pence);
}

// Names are padded by characters, so "\xA3" "1" (shown as the two characters "£1") lines up.
void printMeterLine(std::FILE* out, const char* indent, std::size_t width, const std::string& name, const std::string& value)
{
    // Without a value the name is printed unpadded, which leaves no trailing blanks; printFeature
    // uses this for its title line.
    if (value.empty())
        std::fprintf(out, "%s%s\n", indent, westernToUtf8(name).c_str());
    else
        std::fprintf(out, "%s%s %s\n", indent, padRight(westernToUtf8(name), width).c_str(), padLeft(value, kValueWidth).c_str());
}

// The search starts at entry 1, as the other entry loops here do, and an element with no entries
// simply skips the loop. The first match wins. A name that is absent reads as 0, so a feature
// without a "Games" entry shows 0 games.
std::int32_t entryValue(const JournalElement& element, const char* name)
{
    for (std::size_t i = 1; i < element.entries.size(); ++i)
        if (element.entries[i].name == name)
            return element.entries[i].value;
    return 0;
}

// A feature's cash and games on lines of their own; any other sub-entry follows as a count.
void printFeature(std::FILE* out, const JournalElement& element)
{
    printMeterLine(out, "  ", kNameWidth, element.name, "");
    printMeterLine(out, "      ", kEntryWidth, "Cash", pounds(entryValue(element, "Cash")));
    printMeterLine(out, "      ", kEntryWidth, "Games", std::to_string(entryValue(element, "Games")));
    // Cash and Games were printed above, in that order wherever they stand in the element, so they
    // are passed over here to avoid showing them twice.
    for (std::size_t i = 1; i < element.entries.size(); ++i)
        if (element.entries[i].name != "Cash" && element.entries[i].name != "Games")
            printMeterLine(out, "      ", kEntryWidth, element.entries[i].name, std::to_string(element.entries[i].value));
}

void printElement(std::FILE* out, const JournalElement& element)
{
    const MeterKind kind = meterKindOf(element.name);
    // Features leave before total() is used, because adding pence to a number of games gives a
    // meaningless figure.
    if (kind == MeterKind::Feature) {
        printFeature(out, element);
        return;
    }
    // One formatter serves the total and the entries below it, so both are in the same unit:
    // pounds for a Money element, bare numbers for a Count.
    const auto shown = [kind](std::int32_t value) { return kind == MeterKind::Money ? pounds(value) : std::to_string(value); };
    printMeterLine(out, "  ", kNameWidth, element.name, shown(element.total()));
    for (std::size_t i = 1; i < element.entries.size(); ++i)
        printMeterLine(out, "      ", kEntryWidth, element.entries[i].name, shown(element.entries[i].value));
}

// The section's heading; false (after saying why) when there is nothing to show.
bool heading(std::FILE* out, const char* title, const FileReport& report)
{
    // The two refusals end with a blank line of their own, because the caller returns at once. For
    // a loaded file the caller prints its rows and then the blank line that closes the section.
    switch (report.status) {
    case FileStatus::Missing:
        std::fprintf(out, "%s: missing (%s)\n\n", title, report.path.c_str());
        return false;
    case FileStatus::Rejected:
        std::fprintf(out, "%s: not shown, %s (%s)\n\n", title, report.problem.c_str(), report.path.c_str());
        return false;
    case FileStatus::Loaded:
        break;
    }
    std::fprintf(out, "%s (%s)\n", title, report.path.c_str());
    if (!report.note.empty())
        std::fprintf(out, "  Note: %s\n", report.note.c_str());
    return true;
}

void printJournal(std::FILE* out, const JournalReport& journal)
{
    if (!heading(out, kJournalFileName, journal))
        return;
    // The converted version text is a temporary that lives until fprintf returns, so its c_str()
    // can be passed here but must not be kept in a variable.
    std::fprintf(out, "  Journal version %d, written by program version %s (money in pounds)\n\n", journal.version,
                 journal.versionText.empty() ? "(none)" : westernToUtf8(journal.versionText).c_str());
    // The column titles go through the same function as the rows, so they follow any change of
    // width.
    printMeterLine(out, "  ", kNameWidth, "Element / entry", "Value");
    for (const JournalElement& element : journal.elements)
        printElement(out, element);
    std::fputc('\n', out);
}

void printSettings(std::FILE* out, const SettingsReport& settings)
{
    if (!heading(out, kGameSettingsFileName, settings))
        return;
    // The widths 7, 24 and 14 are repeated in the row format below; the two strings have to be
    // changed together.
    std::fprintf(out, "  %7s  %-24s %14s\n", "Variant", "Statistic", "Value");
    for (const StatisticReport& statistic : settings.statistics)
        std::fprintf(out, "  %7d  %-24s %14.2f\n", statistic.variant, statistic.name.c_str(),
                     static_cast<double>(statistic.value));
    std::fputc('\n', out);
}

void printCycleState(std::FILE* out, const char* title, const CycleStateImage& state)
{
    std::fprintf(out, "  %s (banks in pounds): cycleCount %d, currentCycle %d\n", title, state.cycleCount, state.currentCycle);
    std::fprintf(out, "    %6s %7s %7s %14s %12s %12s %12s\n", "Record", "length", "played", "reelBankStart",
                 "reelBank", "jackpotsLeft", "featureBank");
    // All four records are printed whatever cycleCount says, numbered from 0, so records beyond
    // the count appear too.
    for (std::size_t i = 0; i < state.records.size(); ++i) {
        const CycleRecordImage& r = state.records[i];
        // The four bank and start columns are text from formatMoney, while jackpotsLeft is a plain
        // count; the widths repeat those of the heading above.
        std::fprintf(out, "    %6zu %7d %7d %14s %12s %12d %12s\n", i, r.length, r.played,
                     formatMoney(r.reelBankStart).c_str(), formatMoney(r.reelBank).c_str(), r.jackpotsLeft,
                     formatMoney(r.featureBank).c_str());
    }
}

void printSaved(std::FILE* out, const SavedReport& saved)
{
    if (!heading(out, kSaveFileName, saved))
        return;
    const SaveImage& image = saved.image;
    std::fprintf(out, "  Resting reel stops: %d %d %d\n", image.stops[0], image.stops[1], image.stops[2]);
    std::fprintf(out, "  Identity: return %.2f %%, first stake %s, first prize %s\n", static_cast<double>(image.rtp),
                 formatMoney(image.firstStake).c_str(), formatMoney(image.firstPrize).c_str());
    // Both states use one layout, so the live figures can be compared row by row with the copy
    // taken at the last reset.
    printCycleState(out, "Live cycle state", image.cycles);
    printCycleState(out, "Initial copy", image.initial);
    std::fputc('\n', out);
}

} // namespace

// Each section checks its own report, so a missing or rejected file costs one line and the
// following sections still print.
void printTables(const MetersData& data, std::FILE* out)
{
    std::fprintf(out, "Variables folder: %s\n\n", data.folder.c_str());
    printJournal(out, data.journal);
    printSettings(out, data.settings);
    printSaved(out, data.saved);
}
