// torbelle-meters: the operator's view of a machine's journal, game settings and saved variables.
#include "engine/CEngine.h"
#include "tools/common/TemporaryFolder.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/torbelle-meters/MetersOutput.h"
#include "tools/torbelle-meters/MetersReader.h"
#include "tools/torbelle-meters/RecallOutput.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Used for a rejected file and also when none of the three files was found.
constexpr int kExitRejected = 1;

constexpr const char* kUsage =
    "Usage: torbelle-meters [--json] [--recall] [DIR]\n"
    "\n"
    "Shows the stored data of a Torbelle machine: the meters of \"Journal.dat\", the statistics of\n"
    "\"GameSettings.dat\" and the resting reel stops, payout cycle states and identity triple of\n"
    "\"Save.dat\". Nothing in DIR is changed.\n"
    "\n"
    "  DIR        the variables folder (default: \"variable\" in the current folder, as the game forms it)\n"
    "  --json     print one JSON object instead of tables; a missing or unusable file is null\n"
    "  --recall   show \"Play.dat\" instead: the play in progress and the last ten plays (time,\n"
    "             play id, stake, credit and bank before and after, stops, holds, nudges, outcome,\n"
    "             gamble turns, exchange, feature and its parts, win); with --json as one JSON\n"
    "             object (pence)\n"
    "  --help     show this text\n"
    "  --version  show the program's name and version\n"
    "\n"
    "Money meters are shown in pounds in the tables and in pence in the JSON; the features'\n"
    "cash and games are shown apart. A missing file is reported and the rest still shown.\n"
    "Exit status: 0 when everything present was read, 1 when a file is not this product's, is\n"
    "damaged or cannot be read, or when none of the three files is in DIR, 2 for a usage error.\n";

std::string defaultFolder()
{
    // The refresh comes before the path is read, so that the folder is formed from where the tool
    // was started.
    CEngine::get().refreshWorkingFolder();
    return CEngine::get().getWorkingFolder() + "/variable";
}

void reportProblems(const MetersData& data, bool json)
{
    // The three reports have different types, and a braced list in a loop needs one type, hence
    // the casts to the shared base pointer.
    for (const FileReport* report : { static_cast<const FileReport*>(&data.journal),
                                      static_cast<const FileReport*>(&data.settings),
                                      static_cast<const FileReport*>(&data.saved) }) {
        // A rejected file is named on standard error in both modes. A missing file or a note is
        // added only with --json, because the tables already show them in the section heading. The
        // chain gives at most one line per file.
        if (report->status == FileStatus::Rejected)
            std::fprintf(stderr, "torbelle-meters: %s: %s\n", report->path.c_str(), report->problem.c_str());
        else if (report->status == FileStatus::Missing && json)
            std::fprintf(stderr, "torbelle-meters: %s: missing\n", report->path.c_str());
        else if (!report->note.empty() && json)
            std::fprintf(stderr, "torbelle-meters: %s: %s\n", report->path.c_str(), report->note.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    ToolCommandLine line("torbelle-meters", kUsage);
    bool json = false;
    bool recall = false;
    std::vector<std::string> folders;
    // These calls only register where results go; the variables are filled when parse runs, so
    // they must outlive it and mean nothing before it.
    line.flag("--json", json);
    line.flag("--recall", recall);
    line.words(folders);
    // The test is whether a status is present, not its value: a status of 0 also ends the program
    // here.
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    if (folders.size() > 1)
        return line.usageError("more than one folder given");
    // Only a folder given by the user is checked up front. The default one may be absent, and the
    // run then ends with the "none of" message below instead of a usage error.
    const bool named = !folders.empty();
    const std::string folder = named ? folders.front() : defaultFolder();
    struct stat info {};
    if (named && ::stat(folder.c_str(), &info) != 0)
        return line.usageError(folder + ": no such folder (" + std::strerror(errno) + ")");
    // info is filled only after a successful stat, which the check above guarantees for a named
    // folder; for the default folder the test stops at named.
    if (named && !S_ISDIR(info.st_mode))
        return line.usageError(folder + ": not a folder; give the variables folder that holds the files");

    // The loaders log their findings; those lines go to a scratch folder removed at exit, so that
    // looking at a machine's folder never writes into it.
    const TemporaryFolder scratch("torbelle-meters");
    // This must come before any loader runs. If no scratch folder could be made, /dev/null stands
    // in: it is not a folder, so no log file can be created beneath it.
    CEngine::get().setPlatformVariablesPath(scratch.path().empty() ? std::string("/dev/null") : scratch.path());
    // The recall reads only the play file and brings its own exit status, so the three meter files
    // have no influence on it.
    if (recall)
        return printRecall(folder, json, stdout);
    const MetersData data = readMeters(folder);
    if (json)
        printJson(data, stdout);
    else
        printTables(data, stdout);
    // Problems follow the report, so the complete output is written even when the exit status will
    // be 1.
    reportProblems(data, json);
    if (data.noneFound()) {
        std::fprintf(stderr, "torbelle-meters: none of %s, %s and %s is in %s; is it a variables folder?\n",
                     kJournalFileName, kGameSettingsFileName, kSaveFileName, folder.c_str());
        return kExitRejected;
    }
    // Having one or two files missing is not a failure: with a good journal and no saved variables
    // the status is still 0.
    return data.anyRejected() ? kExitRejected : 0;
}
