// The three loaders, each turned into a report that says what was found.
#include "tools/torbelle-meters/MetersReader.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The message of the loader's last log line, without its date and tag.
std::string loaderMessage()
{
    std::string line = CEngine::get().getLastErrorLine();
    const std::size_t tagEnd = line.find("] ");
    if (tagEnd != std::string::npos)
        line.erase(0, tagEnd + 2);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// Reads a present file whole; false (with the reason in the report) when it cannot be read.
bool readPresent(FileReport& report, std::string& bytes)
{
    if (!exists(report.path)) {
        report.status = FileStatus::Missing;
        return false;
    }
    if (!readWholeFile(report.path, bytes)) {
        report.status = FileStatus::Rejected;
        report.problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

std::string journalProblem(JournalLoadResult result)
{
    switch (result) {
    case JournalLoadResult::Foreign:      return "not a Torbelle journal (another product's identification text)";
    case JournalLoadResult::Incompatible: return "not this game's journal: " + loaderMessage();
    case JournalLoadResult::Damaged:      return "damaged: " + loaderMessage();
    default:                              return {};
    }
}

JournalReport readJournal(const std::string& folder)
{
    JournalReport report;
    report.path = folder + "/" + kJournalFileName;
    std::string bytes;
    if (!readPresent(report, bytes))
        return report;
    CJournal journal;
    CEngine::get().setLastErrorLine({});
    const JournalLoadResult result = journal.loadFromBytes(bytes);
    if (result != JournalLoadResult::Loaded) {
        report.status = FileStatus::Rejected;
        report.problem = journalProblem(result);
        return report;
    }
    report.status = FileStatus::Loaded;
    report.version = journal.getVersion();
    report.versionText = journal.getVersionText();
    report.elements = journal.elements();
    return report;
}

SettingsReport readSettings(const std::string& folder)
{
    SettingsReport report;
    report.path = folder + "/" + kGameSettingsFileName;
    std::string bytes;
    if (!readPresent(report, bytes))
        return report;
    CGameSettings settings;   // no reset actions are installed here, so a failed load changes nothing on disk
    if (!settings.loadFromBytes(bytes)) {
        report.status = FileStatus::Rejected;
        report.problem = "not Torbelle's game settings (another product's tag, or damaged)";
        return report;
    }
    report.status = FileStatus::Loaded;
    for (int v = 0; v < settings.variantCount(); ++v) {
        const auto& statistics = settings.definitions()[v].statistics;
        for (int s = 0; s < kMaxVariantStatistics && statistics[s].name; ++s)
            report.statistics.push_back({ v, statistics[s].name, settings.statistic(v, s) });
    }
    return report;
}

SavedReport readSaved(const std::string& folder)
{
    SavedReport report;
    report.path = folder + "/" + kSaveFileName;
    std::string bytes;
    if (!readPresent(report, bytes))
        return report;
    const std::optional<SaveImage> image = decodeSaveImage(bytes);
    if (!image) {
        report.status = FileStatus::Rejected;
        report.problem = "not Torbelle's saved variables (" + std::to_string(bytes.size()) + " bytes, the game writes "
            + std::to_string(kGameSaveBytes) + ")";
        return report;
    }
    if (const std::string problem = implausibility(*image); !problem.empty()) {
        report.status = FileStatus::Rejected;
        report.problem = "not Torbelle's saved variables (" + problem + ")";
        return report;
    }
    report.status = FileStatus::Loaded;
    report.image = *image;
    return report;
}

} // namespace

MetersData readMeters(const std::string& folder)
{
    MetersData data;
    data.folder = folder;
    data.journal = readJournal(folder);
    data.settings = readSettings(folder);
    data.saved = readSaved(folder);
    return data;
}
