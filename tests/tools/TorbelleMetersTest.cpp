// torbelle-meters on folders written by the game's own savers, with missing and foreign files.
#include "ShellCommand.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "engine/FileScramble.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The macro must expand to a string literal, because the compiler joins it to the path that
// follows by adjacent-literal concatenation.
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
    print("journal", j["version"], j["versionText"], len(e), e[0]["name"], e[0]["total"], e[0]["entries"],
          plays["total"], [(x["name"], x["value"]) for x in plays["entries"]])
else:
    print("journal null")
s = d["settings"]
print("settings", None if s is None else [(x["variant"], x["name"], x["value"]) for x in s["statistics"]])
v = d["saved"]
if v is not None:
    c, i = v["cycles"], v["initial"]
    r = c["records"][3]
    print("saved", v["note"], v["stops"], c["cycleCount"], c["currentCycle"], len(c["records"]),
          [r[k] for k in ("length", "played", "reelBankStart", "reelBank", "jackpotsLeft", "featureBank")],
          i["cycleCount"], i["records"][0]["featureBank"], v["identity"])
else:
    print("saved null")
)";

// The two streams are kept apart because JSON mode puts its data on standard output and its
// complaints on standard error, and the tests check which text lands where.
struct ToolRun {
    // Stays -1 unless the command exited normally, so a crash can't pass for one of the expected
    // codes 0, 1 or 2.
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test an empty machine folder and points the engine at it, so that the game's savers
// and the tool work on the same files. Captured output and helper scripts go into m_root, beside
// that folder and not inside it, so they never mix with what the tool is asked to show.
class TorbelleMetersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart. Tests within one process
        // get the same name, which is why leftovers are removed first.
        m_root = fs::temp_directory_path() / ("meters-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        // The name matters: DefaultFolderIsVariableInTheCurrentFolder starts the tool in m_root
        // with no folder argument and expects it to find this one.
        m_folder = m_root / "variable";
        fs::create_directories(m_folder);
        // The path belongs to the engine singleton and outlives the test, so it is remembered here
        // and put back in TearDown.
        m_previousPath = CEngine::get().getPlatformVariablesPath();
        CEngine::get().setPlatformVariablesPath(m_folder.string());
        // Checked last, because GoogleTest runs TearDown even after a fatal failure in SetUp, and
        // by now m_previousPath holds the value TearDown will restore.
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
        // Counting without a second name raises the total alone: the digest shows "Game Launches 3
        // []", with no entries.
        for (int i = 0; i < 3; ++i)
            journal.count("Game Launches");
        // Two counts for Level0 and one for Level3 give a total of 3 and the entries ('Level0', 2)
        // and ('Level3', 1).
        journal.count("Game Plays", "Level0");
        journal.count("Game Plays", "Level0");
        journal.count("Game Plays", "Level3");
        ASSERT_TRUE(journal.save());

        CGameSettings settings;
        // -39.5 has an exact binary form, as has 78.25 below, so the printed values can be
        // compared as text without rounding noise.
        settings.add("Game", -39.5f);
        ASSERT_TRUE(settings.save());

        std::int32_t stops[3] = { 3, 7, 11 };
        // 26 integers are 2 leading values, the cycle count 4 and the current cycle 1, followed by
        // 4 records of 6 values each.
        std::int32_t cycles[26] = { 4, 1 };
        std::int32_t initial[26] = { 4, 0 };
        for (int r = 0; r < 4; ++r) {
            // The values vary with r so that a record read from the wrong place shows up. The
            // digest prints the last one, r = 3: 2000, 300, 31200, 31197, 1, 46803.
            const std::int32_t record[6] = { 2000, 100 * r, 31200, 31200 - r, r == 2 ? 2 : 1, 46800 + r };
            // Record r starts at 2 + 6 * r, so the last one fills indexes 20 to 25 and ends
            // exactly at the end of the array.
            std::copy(record, record + 6, cycles + 2 + 6 * r);
            std::copy(record, record + 6, initial + 2 + 6 * r);
        }
        // Index 7 is the sixth value of record 0. Making it 46000 where the cycles block has 46800
        // proves that the tool reads the initial state from its own block.
        initial[2 + 5] = 46000;
        SavedIdentity identity { 78.25f, 50, 7000 };
        CSavedVariables saved;
        // The blocks are added in file order: 12 bytes of stops, then 104 for each cycle block,
        // which with the identity makes the 232 bytes other tests rely on.
        // ShortSaveIsReadAsTheGameReadsIt cuts after the first block, so the stops must stay in
        // front.
        saved.addBlock(stops);
        saved.addBlock(cycles);
        saved.addBlock(initial);
        saved.addBlock(identity);
        ASSERT_TRUE(saved.saveSaved());
    }

    // Runs the tool through the shell and collects its exit code and both streams. The arguments
    // are pasted in as shell text, so a caller must quote each path, while "a b" deliberately
    // reaches the tool as two arguments.
    ToolRun run(const std::string& arguments) const
    {
        const std::string out = (m_root / "out.txt").string();
        const std::string err = (m_root / "err.txt").string();
        const std::string command = quoted(kTool) + " " + arguments + " >" + quoted(out) + " 2>" + quoted(err);
        ToolRun result;
        const int status = std::system(command.c_str());
        // std::system returns a wait status and not the exit code, so the code has to be unpacked.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        readWholeFile(out, result.out);
        readWholeFile(err, result.err);
        return result;
    }

    // Takes the JSON text itself, not a path, and returns what the script prints. Standard error
    // is merged in, so when the JSON is malformed or lacks a key, the Python traceback appears in
    // the failed comparison.
    std::string digest(const std::string& json) const
    {
        const std::string script = (m_root / "digest.py").string();
        const std::string input = (m_root / "meters.json").string();
        writeFileDurably(script, kJsonDigest);
        writeFileDurably(input, json);
        return runCommand("python3 " + quoted(script) + " " + quoted(input) + " 2>&1").output;
    }

    fs::path m_root;
    fs::path m_folder;
    std::string m_previousPath;
};

// The journal lists 46 elements although writeMachineFiles touches just two, so elements that were
// never counted must be present as well.
const std::string kJournalDigest =
    "journal 1 0.1.0.0 46 Game Launches 3 [] 3 [('Level0', 2), ('Level3', 1)]\n";
const std::string kSettingsDigest = "settings [(0, 'Game', -39.5)]\n";
// None is the absent note. After the stops come the cycle count, the current cycle, the number of
// records and record 3 of the cycles block; "4 46000" is then taken from the initial block.
const std::string kSavedDigest =
    "saved None [3, 7, 11] 4 1 4 [2000, 300, 31200, 31197, 1, 46803] 4 46000 "
    "{'rtp': 78.25, 'stake': 50, 'prize': 7000}\n";

} // namespace

TEST_F(TorbelleMetersTest, JsonCarriesEveryFileOfARealFolder)
{
    writeMachineFiles();
    const ToolRun json = run("--json " + quoted(m_folder.string()));
    EXPECT_EQ(json.status, 0) << json.err;
    // Comparing the whole digest also fixes the order of the elements and entries, which a search
    // for single values would miss.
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
    // The command is built by hand because run() doesn't change folder. With && a failed cd fails
    // the whole command, so the tool can't run in the wrong place.
    const std::string command = "cd " + quoted(m_root.string()) + " && " + quoted(kTool) + " --json >" + quoted(output) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string json;
    ASSERT_TRUE(readWholeFile(output, json));
    EXPECT_EQ(digest(json), kJournalDigest + kSettingsDigest + kSavedDigest);
}

// A missing file counts as normal: the exit code stays 0 and the other two files are still shown.
TEST_F(TorbelleMetersTest, MissingFileIsReportedAndTheRestShown)
{
    writeMachineFiles();
    fs::remove(m_folder / "Journal.dat");
    const ToolRun json = run("--json " + quoted(m_folder.string()));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(digest(json.out), "journal null\n" + kSettingsDigest + kSavedDigest);
    // In JSON mode the notice goes to standard error so that standard output remains parseable;
    // the tables print it among their own text.
    EXPECT_NE(json.err.find("Journal.dat: missing"), std::string::npos) << json.err;

    const ToolRun tables = run(quoted(m_folder.string()));
    EXPECT_EQ(tables.status, 0);
    EXPECT_NE(tables.out.find("Journal.dat: missing"), std::string::npos);
    EXPECT_NE(tables.out.find("Resting reel stops: 3 7 11"), std::string::npos);
}

// Replaces one file at a time with something the tool must reject. Each case expects exit code 1,
// a message naming the path and the reason, and valid JSON in which just the bad file's section is
// null.
TEST_F(TorbelleMetersTest, ForeignFileFailsWithAClearMessage)
{
    std::string foreignJournal;
    {
        // The inner block ends the writer's lifetime before the scrambled bytes are used in a
        // case.
        CScrambleWriter writer(foreignJournal, ScrambleKey::draw());
        writer.putText("Another game's journal");
        writer.putText("1.0.0.0");
    }
    std::string foreignSettings;
    {
        CScrambleWriter writer(foreignSettings, ScrambleKey::draw());
        // The array is zero-filled after the text and written whole, so the tag takes 32 bytes
        // whatever its length.
        char tag[32] = "Another game";
        writer.putBytes(tag, sizeof tag);
        const std::string values(4096, '\0');
        writer.putBytes(values.data(), values.size());
    }
    enum class Kind { Bytes, Fifo, Folder };
    // The contents matter for Kind::Bytes alone; a FIFO or a folder is recognised by its type,
    // before there is anything to read.
    struct Case { const char* file; Kind kind; std::string contents; const char* message; const char* digestLine; };
    // In the Save.dat case the 232 bytes have the full length, so the file isn't treated as short.
    // With every byte 0xff each 32-bit integer reads as -1, hence "reel stop -1".
    const Case cases[] = {
        { "Journal.dat",      Kind::Bytes,  foreignJournal,           "another product's identification text", "journal null\n" },
        { "Journal.dat",      Kind::Bytes,  "plain text\n",           "damaged",                               "journal null\n" },
        { "Journal.dat",      Kind::Fifo,   {},                       "is not a regular file",                 "journal null\n" },
        { "GameSettings.dat", Kind::Bytes,  foreignSettings,          "not Torbelle's game settings",          "settings None\n" },
        { "GameSettings.dat", Kind::Folder, {},                       "is a folder, not a file",               "settings None\n" },
        { "Save.dat",         Kind::Bytes,  std::string(232, '\xff'), "reel stop -1",                          "saved null\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.message);
        // All three files are written anew each time, since the previous round removed the one it
        // had replaced.
        writeMachineFiles();
        const fs::path path = m_folder / c.file;
        if (c.kind == Kind::Bytes) {
            ASSERT_TRUE(writeFileDurably(path.string(), c.contents));
        } else {
            // The real file must go first: mkfifo fails on a name that exists, and
            // create_directory can't turn a file into a folder.
            fs::remove(path);
            ASSERT_TRUE(c.kind == Kind::Fifo ? ::mkfifo(path.c_str(), 0644) == 0 : fs::create_directory(path));
        }
        // An ordinary open of a FIFO for reading waits until somebody opens it for writing, and
        // here nobody does.
        const ToolRun json = run("--json " + quoted(m_folder.string()));   // a FIFO must not stop it
        EXPECT_EQ(json.status, 1);
        EXPECT_NE(json.err.find(path.string() + ": "), std::string::npos) << json.err;
        EXPECT_NE(json.err.find(c.message), std::string::npos) << json.err;
        const std::string rest = digest(json.out);
        EXPECT_NE(rest.find(c.digestLine), std::string::npos) << rest;
        // Looks for a section the bad file has no part in: the journal when Save.dat is bad, the
        // saved variables otherwise.
        EXPECT_NE(rest.find(c.file == std::string("Save.dat") ? kJournalDigest : kSavedDigest), std::string::npos) << rest;
        // remove_all copes with a file, a FIFO and a folder alike, and leaves the name free for
        // the savers in the next round.
        fs::remove_all(path);
    }
}

TEST_F(TorbelleMetersTest, ShortSaveIsReadAsTheGameReadsIt)
{
    writeMachineFiles();
    std::string bytes;
    ASSERT_TRUE(readWholeFile((m_folder / "Save.dat").string(), bytes));
    ASSERT_TRUE(writeFileDurably((m_folder / "Save.dat").string(), bytes.substr(0, 12)));   // the reel stops only
    const ToolRun json = run("--json " + quoted(m_folder.string()));
    EXPECT_EQ(json.status, 0) << json.err;
    const std::string rest = digest(json.out);
    EXPECT_NE(rest.find("saved short file, 12 of 232 bytes"), std::string::npos) << rest;
    // The values beyond the end of the file read as zero, yet four records are still listed.
    EXPECT_NE(rest.find("[3, 7, 11] 0 0 4 [0, 0, 0, 0, 0, 0]"), std::string::npos) << rest;
    const ToolRun tables = run(quoted(m_folder.string()));
    EXPECT_EQ(tables.status, 0);
    EXPECT_NE(tables.out.find("Note: short file, 12 of 232 bytes"), std::string::npos) << tables.out;
    EXPECT_NE(tables.out.find("Resting reel stops: 3 7 11"), std::string::npos);
}

TEST_F(TorbelleMetersTest, TablesShowMoneyInPoundsAndFeaturesApart)
{
    CJournal journal;
    journal.add("CashIn", 1000000);
    // The literal is split because a hex escape takes in every hex digit that follows, so "\xA31"
    // would not be \xA3 and 1. The journal holds the pound sign as the single byte A3, while the
    // tool prints the UTF-8 pair C2 A3.
    journal.add("ReelWins", "\xA3" "1", 100);
    journal.add("ReelWins", "Cherries", 250);
    journal.add("CashGrab", "Cash", 2500);
    journal.count("CashGrab", "Games");
    journal.count("Game Plays", "Level0");
    ASSERT_TRUE(journal.save());
    const ToolRun tables = run(quoted(m_folder.string()));
    EXPECT_EQ(tables.status, 0) << tables.err;
    const std::string& out = tables.out;
    // Returns the first whole line that contains the text. On the first line rfind gives npos, and
    // adding 1 wraps it to 0, the start of the output; on a last line without a newline substr
    // stops at the end.
    const auto lineWith = [&](const std::string& text) {
        const std::size_t at = out.find(text);
        if (at == std::string::npos)
            return std::string("(no line with " + text + ")");
        const std::size_t start = out.rfind('\n', at) + 1;
        return out.substr(start, out.find('\n', at) - start);
    };
    EXPECT_EQ(lineWith("CashIn"), "  CashIn                                      \xC2\xA3" "10000.00");
    EXPECT_EQ(lineWith("      \xC2\xA3" "1"), "      \xC2\xA3" "1                                          \xC2\xA3" "1.00")
        << "the pound sign shows in UTF-8, and padding counts it as one character";
    EXPECT_EQ(lineWith("Cherries"), "      Cherries                                    \xC2\xA3" "2.50");
    // CashGrab mixes an amount (Cash) with a count (Games), and its own line is expected to carry
    // no total.
    EXPECT_EQ(lineWith("CashGrab"), "  CashGrab");
    // The space after the word keeps the search from stopping at CashIn or CashGrab.
    EXPECT_EQ(lineWith("Cash "), "      Cash                                       \xC2\xA3" "25.00");
    EXPECT_EQ(lineWith("Games"), "      Games                                           1");
    EXPECT_EQ(lineWith("Level0"), "      Level0                                          1");

    const ToolRun json = run("--json " + quoted(m_folder.string()));
    EXPECT_NE(json.out.find("\"name\": \"\xC2\xA3" "1\",\n"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"total\": 1000000,"), std::string::npos) << "the JSON keeps pence";
}

// One missing file is tolerated, but a folder with none of the three gives exit code 1, so a wrong
// folder doesn't pass for an empty machine.
TEST_F(TorbelleMetersTest, FolderWithNoneOfTheFilesFails)
{
    const ToolRun tables = run(quoted(m_folder.string()));
    EXPECT_EQ(tables.status, 1);
    EXPECT_NE(tables.err.find("none of Journal.dat, GameSettings.dat and Save.dat is in " + m_folder.string()),
              std::string::npos) << tables.err;
}

TEST_F(TorbelleMetersTest, HelpAndUsageErrors)
{
    // The last case needs a real Journal.dat to pass in place of a folder.
    writeMachineFiles();
    // Exit code 2 marks a command line the tool can't act on, as against 1 for files it can't
    // read.
    struct Case { std::string arguments; int status; const char* shown; };
    const Case cases[] = {
        { "--help",                                 0, "Usage: torbelle-meters" },
        { "--frobnicate",                           2, "unknown option --frobnicate" },
        { quoted((m_root / "nowhere").string()),     2, "no such folder" },
        { "a b",                                    2, "more than one folder" },
        { quoted((m_folder / "Journal.dat").string()), 2, "not a folder" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        // The streams are joined because help and errors need not use the same one.
        EXPECT_NE((result.out + result.err).find(c.shown), std::string::npos) << result.out << result.err;
    }
}
