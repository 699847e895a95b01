// torbelle-meters on folders written by the game's own savers, with missing and foreign files.
#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "engine/FileScramble.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kTool = TORBELLE_BINARY_DIR "/bin/torbelle-meters";

// Reads the tool's JSON with Python's own parser and prints the fields the test checks; any
// missing key or malformed JSON makes it fail.
constexpr const char* kJsonDigest = R"(
import json, sys
d = json.load(open(sys.argv[1]))
j = d["journal"]
if j is not None:
    e = j["elements"]
    plays = [x for x in e if x["name"] == "Game Plays"][0]
    print("journal", j["version"], len(e), e[0]["name"], e[0]["total"], e[0]["entries"],
          plays["total"], [(x["name"], x["value"]) for x in plays["entries"]])
else:
    print("journal null")
s = d["settings"]
print("settings", None if s is None else [(x["variant"], x["name"], x["value"]) for x in s["statistics"]])
v = d["saved"]
if v is not None:
    c, i = v["cycles"], v["initial"]
    r = c["records"][3]
    print("saved", v["stops"], c["cycleCount"], c["currentCycle"], len(c["records"]),
          [r[k] for k in ("length", "played", "reelBankStart", "reelBank", "jackpotsLeft", "featureBank")],
          i["cycleCount"], i["records"][0]["featureBank"], v["identity"])
else:
    print("saved null")
)";

// A path as one shell word (the test's paths hold no quote marks).
std::string quoted(const std::string& path)
{
    std::string word;
    word += '\'';
    word += path;
    word += '\'';
    return word;
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class TorbelleMetersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("meters-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        m_folder = m_root / "variable";
        fs::create_directories(m_folder);
        m_previousPath = CEngine::get().getPlatformVariablesPath();
        CEngine::get().setPlatformVariablesPath(m_folder.string());
        ASSERT_TRUE(fs::exists(kTool)) << kTool << " has not been built";
    }
    void TearDown() override
    {
        CEngine::get().setPlatformVariablesPath(m_previousPath);
        fs::remove_all(m_root);
    }

    // The three files as the game writes them, through its own savers.
    void writeMachineFiles()
    {
        CJournal journal;
        for (int i = 0; i < 3; ++i)
            journal.count("Game Launches");
        journal.count("Game Plays", "Level0");
        journal.count("Game Plays", "Level0");
        journal.count("Game Plays", "Level3");
        ASSERT_TRUE(journal.save());

        CGameSettings settings;
        settings.add("Game", -39.5f);
        ASSERT_TRUE(settings.save());

        std::int32_t stops[3] = { 3, 7, 11 };
        std::int32_t cycles[26] = { 4, 1 };
        std::int32_t initial[26] = { 4, 0 };
        for (int r = 0; r < 4; ++r) {
            const std::int32_t record[6] = { 2000, 100 * r, 31200, 31200 - r, r == 2 ? 2 : 1, 46800 + r };
            std::copy(record, record + 6, cycles + 2 + 6 * r);
            std::copy(record, record + 6, initial + 2 + 6 * r);
        }
        initial[2 + 5] = 46000;
        SavedIdentity identity { 78.25f, 50, 7000 };
        CSavedVariables saved;
        saved.addBlock(stops);
        saved.addBlock(cycles);
        saved.addBlock(initial);
        saved.addBlock(identity);
        ASSERT_TRUE(saved.saveSaved());
    }

    ToolRun run(const std::string& arguments) const
    {
        const std::string out = (m_root / "out.txt").string();
        const std::string err = (m_root / "err.txt").string();
        const std::string command = quoted(kTool) + " " + arguments + " >" + quoted(out) + " 2>" + quoted(err);
        ToolRun result;
        const int status = std::system(command.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        readWholeFile(out, result.out);
        readWholeFile(err, result.err);
        return result;
    }

    std::string digest(const std::string& json) const
    {
        const std::string script = (m_root / "digest.py").string();
        const std::string input = (m_root / "meters.json").string();
        writeFileDurably(script, kJsonDigest);
        writeFileDurably(input, json);
        std::string text;
        if (std::FILE* pipe = ::popen(("python3 " + quoted(script) + " " + quoted(input) + " 2>&1").c_str(), "r")) {
            char buffer[4096];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, got);
            ::pclose(pipe);
        }
        return text;
    }

    fs::path m_root;
    fs::path m_folder;
    std::string m_previousPath;
};

const std::string kJournalDigest =
    "journal 1 46 Game Launches 3 [] 3 [('Level0', 2), ('Level3', 1)]\n";
const std::string kSettingsDigest = "settings [(0, 'Game', -39.5)]\n";
const std::string kSavedDigest =
    "saved [3, 7, 11] 4 1 4 [2000, 300, 31200, 31197, 1, 46803] 4 46000 "
    "{'rtp': 78.25, 'stake': 50, 'prize': 7000}\n";

} // namespace

TEST_F(TorbelleMetersTest, JsonCarriesEveryFileOfARealFolder)
{
    writeMachineFiles();
    const ToolRun json = run("--json " + quoted(m_folder.string()));
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(digest(json.out), kJournalDigest + kSettingsDigest + kSavedDigest);

    const ToolRun tables = run(quoted(m_folder.string()));
    EXPECT_EQ(tables.status, 0) << tables.err;
    EXPECT_NE(tables.out.find("Journal version 1"), std::string::npos);
    EXPECT_NE(tables.out.find("Resting reel stops: 3 7 11"), std::string::npos);
    EXPECT_NE(tables.out.find("Level3"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_folder / "output")) << "the tool wrote into the folder it shows";
}

TEST_F(TorbelleMetersTest, DefaultFolderIsVariableInTheCurrentFolder)
{
    writeMachineFiles();
    const std::string output = (m_root / "default.json").string();
    const std::string command = "cd " + quoted(m_root.string()) + " && " + quoted(kTool) + " --json >" + quoted(output) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string json;
    ASSERT_TRUE(readWholeFile(output, json));
    EXPECT_EQ(digest(json), kJournalDigest + kSettingsDigest + kSavedDigest);
}

TEST_F(TorbelleMetersTest, MissingFileIsReportedAndTheRestShown)
{
    writeMachineFiles();
    fs::remove(m_folder / "Journal.dat");
    const ToolRun json = run("--json " + quoted(m_folder.string()));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(digest(json.out), "journal null\n" + kSettingsDigest + kSavedDigest);
    EXPECT_NE(json.err.find("Journal.dat: missing"), std::string::npos) << json.err;

    const ToolRun tables = run(quoted(m_folder.string()));
    EXPECT_EQ(tables.status, 0);
    EXPECT_NE(tables.out.find("Journal.dat: missing"), std::string::npos);
    EXPECT_NE(tables.out.find("Resting reel stops: 3 7 11"), std::string::npos);
}

TEST_F(TorbelleMetersTest, ForeignFileFailsWithAClearMessage)
{
    std::string foreignJournal;
    {
        CScrambleWriter writer(foreignJournal, ScrambleKey::draw());
        writer.putText("Another game's journal");
        writer.putText("1.0.0.0");
    }
    std::string foreignSettings;
    {
        CScrambleWriter writer(foreignSettings, ScrambleKey::draw());
        char tag[32] = "Another game";
        writer.putBytes(tag, sizeof tag);
        const std::string values(4096, '\0');
        writer.putBytes(values.data(), values.size());
    }
    struct Case { const char* file; std::string contents; const char* message; const char* digestLine; };
    const Case cases[] = {
        { "Journal.dat",      foreignJournal,           "another product's identification text", "journal null\n" },
        { "Journal.dat",      "plain text\n",           "damaged",                               "journal null\n" },
        { "GameSettings.dat", foreignSettings,          "not Torbelle's game settings",          "settings None\n" },
        { "Save.dat",         std::string(100, '\0'),   "100 bytes",                             "saved null\n" },
        { "Save.dat",         std::string(232, '\xff'), "reel stop -1",                          "saved null\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.message);
        writeMachineFiles();
        ASSERT_TRUE(writeFileDurably((m_folder / c.file).string(), c.contents));
        const ToolRun json = run("--json " + quoted(m_folder.string()));
        EXPECT_EQ(json.status, 1);
        EXPECT_NE(json.err.find(c.file), std::string::npos) << json.err;
        EXPECT_NE(json.err.find(c.message), std::string::npos) << json.err;
        const std::string rest = digest(json.out);
        EXPECT_NE(rest.find(c.digestLine), std::string::npos) << rest;
        EXPECT_NE(rest.find(c.file == std::string("Save.dat") ? kJournalDigest : kSavedDigest), std::string::npos) << rest;
    }
}

TEST_F(TorbelleMetersTest, HelpAndUsageErrors)
{
    struct Case { std::string arguments; int status; const char* shown; };
    const Case cases[] = {
        { "--help",                                 0, "Usage: torbelle-meters" },
        { "--frobnicate",                           2, "unknown option --frobnicate" },
        { quoted((m_root / "nowhere").string()),     2, "no such folder" },
        { "a b",                                    2, "more than one folder" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE((result.out + result.err).find(c.shown), std::string::npos) << result.out << result.err;
    }
}
