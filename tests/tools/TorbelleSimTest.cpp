// torbelle-sim end to end: its JSON report and trace are valid, agree with each other and with
// the variables it leaves behind.
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The tool is called by this path without shell quoting, so the build folder's path must not
// contain spaces.
const std::string kSim = TORBELLE_BINARY_DIR "/bin/torbelle-sim";

CommandOutput run(const std::string& arguments)
{
    return runCommand(kSim + " " + arguments + " 2>&1");
}

/// Runs a short Python check over files; its output is "ok" or what went wrong.
std::string python(const std::string& script, const std::string& arguments)
{
    return runCommand("python3 -c '" + script + "' " + arguments + " 2>&1").output;
}

// Each test gets a new folder of its own, because the simulator refuses a variables folder that
// already holds a machine's files unless it is told to replace them.
class TorbelleSimTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/torbelle-sim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string m_folder;
};

// Reads the report and the trace and checks them against each other and the win plan rules
// the trace must show: a reel win only with an offer, a feature only on a full trail or a cash line.
constexpr const char* kCheckScript = R"PY(
import json, sys
report = json.load(open(sys.argv[1]))
for key in ("plays", "staked", "paidReel", "paidFeature", "rtp", "cycles", "journal", "playsPerSecond"):
    assert key in report, key
plays = staked = reel = feature = 0
for line in open(sys.argv[2]):
    p = json.loads(line)
    assert set(p) >= {"play", "stake", "stops", "offer", "winIndex", "value", "kind", "trail"}, p
    plays += 1; staked += p["stake"]
    assert len(p["stops"]) == 3 and all(0 <= s < 16 for s in p["stops"]), p
    if p["kind"] == "reel":
        assert p["offer"] is not None and p["winIndex"] is not None and p["value"] > 0, p
        reel += p["value"]
    elif p["kind"] == "feature":
        assert p["trail"] >= 8 or p["winIndex"] == 10, p
        feature += p["value"]
    else:
        assert p["kind"] is None and p["value"] == 0 and p["winIndex"] is None, p
assert (plays, staked, reel, feature) == (report["plays"], report["staked"], report["paidReel"], report["paidFeature"])
j = report["journal"]
assert j["CashIn"] == staked and j["CashOut"] == reel + feature and j["Total Game Plays"] == plays, j
assert abs(report["rtp"] - 100.0 * (reel + feature) / staked) < 1e-3
base = int(sys.argv[3])
assert len(report["cycles"]) == staked // (base * 2000), (len(report["cycles"]), staked)
print("ok")
)PY";

} // namespace

TEST_F(TorbelleSimTest, ReportTraceAndJournalAgree)
{
    struct Case { const char* options; const char* baseStake; };
    const Case cases[] = { { "--stake 50 --rtp 78", "50" }, { "--stake 200 --rtp 85 --threads 2 --seed 9", "50" },
                           { "--stake 50 --base-stake 100 --rtp 80", "100" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string vars = m_folder + "/vars-" + std::to_string(&c - cases);
        const std::string trace = m_folder + "/trace.jsonl";
        const CommandOutput result = run(std::string("--plays 20000 --json --no-progress ") + c.options + " --trace " + trace + " --vars " + vars);
        ASSERT_EQ(result.status, 0) << result.output;
        std::ofstream(m_folder + "/report.json") << result.output;
        EXPECT_EQ(python(kCheckScript, m_folder + "/report.json " + trace + " " + c.baseStake), "ok\n");
        for (const char* file : { "Journal.dat", "GameSettings.dat", "Save.dat" })
            EXPECT_TRUE(std::filesystem::exists(vars + "/" + file)) << file;
        EXPECT_EQ(std::filesystem::file_size(vars + "/Save.dat"), 232u);
    }
}

TEST_F(TorbelleSimTest, ReturnsTheShellsPercentageAtEveryStake)
{
    // A short run ends inside a cycle with part of its budget unspent, hence the point of room;
    // over 1,000,000 plays every case comes within half a point.
    struct Case { int stake; int baseStake; };
    const Case cases[] = { { 50, 50 }, { 100, 50 }, { 200, 50 }, { 50, 100 }, { 100, 100 }, { 200, 100 }, { 200, 200 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << " at base " << c.baseStake);
        const CommandOutput result = run("--plays 100000 --json --no-progress --rtp 78 --stake " + std::to_string(c.stake) +
                                         " --base-stake " + std::to_string(c.baseStake) + " --vars " + m_folder + "/vars-" + std::to_string(c.stake) + "-" + std::to_string(c.baseStake));
        ASSERT_EQ(result.status, 0) << result.output;
        const std::size_t at = result.output.find("\"rtp\": ");
        ASSERT_NE(at, std::string::npos) << result.output;
        EXPECT_NEAR(std::strtod(result.output.c_str() + at + 7, nullptr), 78.0, 1.0);
    }
}

TEST_F(TorbelleSimTest, VarsFolderWithAMachinesFilesIsReplacedOnlyWhenAsked)
{
    const std::string vars = m_folder + "/machine";
    std::filesystem::create_directories(vars);
    std::ofstream(vars + "/Journal.dat") << "a machine's books";
    const CommandOutput refused = run("--plays 100 --no-progress --vars " + vars);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find(vars + " already holds Journal.dat; not replacing"), std::string::npos) << refused.output;
    EXPECT_EQ(std::filesystem::file_size(vars + "/Journal.dat"), 17u);
    EXPECT_FALSE(std::filesystem::exists(vars + "/Save.dat"));

    const CommandOutput replaced = run("--plays 100 --no-progress --vars " + vars + " --replace");
    EXPECT_EQ(replaced.status, 0) << replaced.output;
    EXPECT_EQ(std::filesystem::file_size(vars + "/Save.dat"), 232u);

    // A folder that cannot be written: the message names the file and the reason.
    const std::string blocked = m_folder + "/blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    const CommandOutput unwritable = run("--plays 100 --no-progress --vars " + blocked + "/inner");
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.output.find(blocked + "/inner"), std::string::npos) << unwritable.output;
    EXPECT_NE(unwritable.output.find("Not a directory"), std::string::npos) << unwritable.output;
}

TEST_F(TorbelleSimTest, ExplainsItselfAndRefusesBadOptions)
{
    const CommandOutput help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--plays N"), std::string::npos);
    EXPECT_NE(help.output.find("Not modelled"), std::string::npos);
    for (const char* bad : { "--stake 75", "--plays 0", "--rtp 101", "--threads 0", "--frobnicate", "--trace" }) {
        SCOPED_TRACE(bad);
        const CommandOutput result = run(bad);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.output.find("torbelle-sim:"), std::string::npos) << result.output;
    }
}

TEST_F(TorbelleSimTest, TemporaryVariablesAreRemovedEvenOnCtrlCAndMissingParentsRefused)
{
    // Without --vars the run's files go to a temporary folder that is gone when the run ends.
    const std::string tmp = m_folder + "/tmp";
    std::filesystem::create_directories(tmp);
    const CommandOutput scratch = runCommand("TMPDIR=" + quoted(tmp) + " " + quoted(kSim) + " --plays 100 --no-progress 2>&1");
    EXPECT_EQ(scratch.status, 0) << scratch.output;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a folder is left in the temporary folder";
    EXPECT_EQ(scratch.output.find("Variables "), std::string::npos) << "names a folder that is gone";

    // Ctrl-C ends a long run as soon as the machines notice, and its folder goes with it.
    const CommandOutput interrupted = runCommand("TMPDIR=" + quoted(tmp) + " timeout --preserve-status -s INT 0.5 " + quoted(kSim) +
                                                 " --plays 2000000000 --no-progress 2>&1");
    EXPECT_EQ(interrupted.status, 130) << interrupted.output;
    EXPECT_NE(interrupted.output.find("interrupted after"), std::string::npos) << interrupted.output;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "an interrupted run left its folder";

    // --vars makes its folder, but not the missing folders above it.
    const CommandOutput made = run("--plays 100 --no-progress --vars " + m_folder + "/new");
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("Variables       " + m_folder + "/new"), std::string::npos) << made.output;
    const CommandOutput refused = run("--plays 100 --no-progress --vars " + m_folder + "/a/b/c");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("the folder " + m_folder + "/a/b does not exist"), std::string::npos) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/a"));
}
