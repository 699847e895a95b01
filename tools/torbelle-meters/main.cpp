// torbelle-meters: the operator's view of a machine's journal, game settings and saved variables.
#include "engine/CEngine.h"
#include "tools/torbelle-meters/MetersOutput.h"
#include "tools/torbelle-meters/MetersReader.h"
#include "tools/torbelle-meters/RecallOutput.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kExitRejected = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: torbelle-meters [--json] [--recall] [DIR]\n"
    "\n"
    "Shows the stored data of a Torbelle machine: the meters of \"Journal.dat\", the statistics of\n"
    "\"GameSettings.dat\" and the resting reel stops, payout cycle states and identity triple of\n"
    "\"Save.dat\". Nothing in DIR is changed.\n"
    "\n"
    "  DIR      the variables folder (default: \"variable\" in the current folder, as the game forms it)\n"
    "  --json   print one JSON object instead of tables; a missing or unusable file is null\n"
    "  --recall show \"Play.dat\" instead: the play in progress and the last ten plays (time, play\n"
    "           id, stake, credit and bank before and after, stops, holds, nudges, outcome, gamble\n"
    "           turns, exchange, feature and its parts, win); with --json as one JSON object (pence)\n"
    "  --help   show this text\n"
    "\n"
    "Money meters are shown in pounds in the tables and in pence in the JSON; the features'\n"
    "cash and games are shown apart. A missing file is reported and the rest still shown.\n"
    "Exit status: 0 when everything present was read, 1 when a file is not this product's, is\n"
    "damaged or cannot be read, or when none of the three files is in DIR, 2 for a usage error.\n";

struct Arguments {
    bool json = false;
    bool recall = false;
    bool help = false;
    std::string folder;
    std::string error;
};

Arguments parseArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
            arguments.help = true;
        else if (argument == "--json")
            arguments.json = true;
        else if (argument == "--recall")
            arguments.recall = true;
        else if (argument.size() > 1 && argument[0] == '-')
            arguments.error = "unknown option " + argument;
        else if (!arguments.folder.empty())
            arguments.error = "more than one folder given";
        else
            arguments.folder = argument;
    }
    return arguments;
}

std::string defaultFolder()
{
    CEngine::get().refreshWorkingFolder();
    return CEngine::get().getWorkingFolder() + "/variable";
}

// The loaders log their findings; those lines go to a scratch folder removed at exit, so that
// looking at a machine's folder never writes into it.
class ScratchLogFolder {
public:
    ScratchLogFolder()
    {
        char pattern[] = "/tmp/torbelle-meters-XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
        CEngine::get().setPlatformVariablesPath(m_path.empty() ? std::string("/dev/null") : m_path);
    }
    ~ScratchLogFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchLogFolder(const ScratchLogFolder&) = delete;
    ScratchLogFolder& operator=(const ScratchLogFolder&) = delete;

private:
    std::string m_path;
};

void reportProblems(const MetersData& data, bool json)
{
    for (const FileReport* report : { static_cast<const FileReport*>(&data.journal),
                                      static_cast<const FileReport*>(&data.settings),
                                      static_cast<const FileReport*>(&data.saved) }) {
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
    const Arguments arguments = parseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "torbelle-meters: %s\n\n%s", arguments.error.c_str(), kUsage);
        return kExitUsage;
    }
    const bool named = !arguments.folder.empty();
    const std::string folder = named ? arguments.folder : defaultFolder();
    struct stat info {};
    if (named && ::stat(folder.c_str(), &info) != 0) {
        std::fprintf(stderr, "torbelle-meters: %s: no such folder (%s)\n", folder.c_str(), std::strerror(errno));
        return kExitUsage;
    }
    if (named && !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "torbelle-meters: %s: not a folder; give the variables folder that holds the files\n",
                     folder.c_str());
        return kExitUsage;
    }

    if (arguments.recall)
        return printRecall(folder, arguments.json, stdout);
    const ScratchLogFolder scratch;
    const MetersData data = readMeters(folder);
    if (arguments.json)
        printJson(data, stdout);
    else
        printTables(data, stdout);
    reportProblems(data, arguments.json);
    if (data.noneFound()) {
        std::fprintf(stderr, "torbelle-meters: none of %s, %s and %s is in %s; is it a variables folder?\n",
                     kJournalFileName, kGameSettingsFileName, kSaveFileName, folder.c_str());
        return kExitRejected;
    }
    return data.anyRejected() ? kExitRejected : 0;
}
