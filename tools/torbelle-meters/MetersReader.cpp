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
// Anything but a regular file is refused before it is opened, so a FIFO cannot stop the tool.
bool readPresent(FileReport& report, std::string& bytes)
{
    struct stat info {};
    if (::stat(report.path.c_str(), &info) != 0 && errno == ENOENT) {
        report.status = FileStatus::Missing;
        return false;
    }
    report.status = FileStatus::Rejected;
    if (S_ISDIR(info.st_mode)) {
        report.problem = "is a folder, not a file";
        return false;
    }
    if (!S_ISREG(info.st_mode) && info.st_mode != 0) {
        report.problem = "is not a regular file (a FIFO, socket or device)";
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

// What the game makes of a file that is not the 232 bytes it writes; empty when it is.
std::string saveLengthNote(std::size_t size)
{
    const std::string written = std::to_string(kGameSaveBytes);
    if (size < kGameSaveBytes)
        return "short file, " + std::to_string(size) + " of " + written
            + " bytes: read as the game reads it, the fields past its end shown as 0 (the game keeps its own values there)";
    if (size > kGameSaveBytes)
        return "long file, " + std::to_string(size) + " bytes: the game reads the first " + written
            + " and keeps the file aside at its next save";
    return {};
}

SavedReport readSaved(const std::string& folder)
{
    SavedReport report;
    report.path = folder + "/" + kSaveFileName;
    std::string bytes;
    if (!readPresent(report, bytes))
        return report;
    const SaveImage image = decodeSaveImage(bytes);
    if (const std::string problem = implausibility(image); !problem.empty()) {
        report.status = FileStatus::Rejected;
        report.problem = "not Torbelle's saved variables (" + problem + ")";
        return report;
    }
    report.status = FileStatus::Loaded;
    report.image = image;
    report.note = saveLengthNote(bytes.size());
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
