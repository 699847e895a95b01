// The readable view: one section per file, aligned columns.
#include "tools/torbelle-meters/MetersOutput.h"

#include "engine/Money.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

namespace {

// The section's heading; false (after saying why) when there is nothing to show.
bool heading(std::FILE* out, const char* title, const FileReport& report)
{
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
    return true;
}

void printJournal(std::FILE* out, const JournalReport& journal)
{
    if (!heading(out, kJournalFileName, journal))
        return;
    std::fprintf(out, "  Journal version %d, written by program version %s\n\n", journal.version,
                 journal.versionText.empty() ? "(none)" : journal.versionText.c_str());
    std::fprintf(out, "  %-40s %12s\n", "Element / entry", "Value");
    for (const JournalElement& element : journal.elements) {
        std::fprintf(out, "  %-40s %12d\n", element.name.c_str(), element.total());
        for (std::size_t i = 1; i < element.entries.size(); ++i)
            std::fprintf(out, "      %-36s %12d\n", element.entries[i].name.c_str(), element.entries[i].value);
    }
    std::fputc('\n', out);
}

void printSettings(std::FILE* out, const SettingsReport& settings)
{
    if (!heading(out, kGameSettingsFileName, settings))
        return;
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
    for (std::size_t i = 0; i < state.records.size(); ++i) {
        const CycleRecordImage& r = state.records[i];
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
    printCycleState(out, "Live cycle state", image.cycles);
    printCycleState(out, "Initial copy", image.initial);
    std::fputc('\n', out);
}

} // namespace

void printTables(const MetersData& data, std::FILE* out)
{
    std::fprintf(out, "Variables folder: %s\n\n", data.folder.c_str());
    printJournal(out, data.journal);
    printSettings(out, data.settings);
    printSaved(out, data.saved);
}
