// torbelle-tables: its JSON parses, holds every table and agrees with the game's own tables; the
// Torbelle scripts it prints obey the board's rules when walked over the rings it prints.
#include "ShellCommand.h"

#include "app/play/GambleLadder.h"
#include "rules/COffers.h"
#include "rules/CPayoutCycles.h"
#include "rules/OfferTables.h"
#include "rules/PayoutTables.h"
#include "rules/ReelStrips.h"
#include "rules/WinPlan.h"
#include "rules/features/FeatureTables.h"
#include "rules/features/TorbelleBoard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs torbelle-tables, keeps its JSON in a file and lets a Python script boil it down to a few
// lines, which are compared with lines built mostly from the game's own constants. The fixture's
// run fills out.json and err.txt, and output and digest read out.json afterwards, so they describe
// the latest run and need one to have happened. The remaining tests cover picking single tables,
// the help text, and the exit statuses for bad arguments and for output that cannot be written.
const std::string kTool = TORBELLE_BINARY_DIR "/bin/torbelle-tables";

// Reads the JSON with Python's own parser and prints what the test checks; a missing key or
// malformed JSON makes it fail. The scripts are walked over the printed rings: ring 0 first, an
// arrow moves one ring in, only the last spin ends, the cash adds up to the total.
constexpr const char* kDigest = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
print("tables", " ".join(d.keys()))
rings = [r["segments"] for r in d["torbelleRings"]["rings"]]
t = d["torbelleScripts"]
valid = 0
perPound = [0] * len(t["scriptsPerPound"])
for s in t["scripts"]:
    ring, paid, ok = 0, 0, 2 <= s["spins"] <= t["maxSpins"] and len(s["segments"]) == s["spins"]
    for n, seg in enumerate(s["segments"]):
        if not ok or ring >= t["ringsUsed"]:
            ok = False
            break
        v = rings[ring][seg]
        ok = (v["kind"] == "end") == (n == s["spins"] - 1)
        if v["kind"] == "arrow":
            ring += 1
        elif v["kind"] == "cash":
            paid += v["pence"]
    valid += ok and paid == s["totalPence"]
    perPound[s["totalPence"] // 100 - 1] += 1
print("scripts", t["count"], len(t["scripts"]), valid, perPound == t["scriptsPerPound"])
print("jackpots", [s["jackpotPence"] for s in d["stakes"]["stakes"]])
print("red7s", [p["rows"][6]["prizePence"] for p in d["winPlans"]["plans"]])
stop = d["reelStrips"]["reels"][2]["stops"][8]
print("stop", stop["symbol"], stop["trailNumber"], d["reelStrips"]["reels"][0]["trailTotal"])
print("odds", d["gambleOdds"]["winPercentByRung"], d["gambleLadders"]["ladders"][2]["rungsPence"][7])
print("offers", sum(r["percent"] for r in d["offerWeights"]["reelWinRows"]), d["offerWeights"]["featureTiers"][1]["maximumPence"])
print("due", d["dueTables"]["featureDuePercentByBand"][9], d["dueTables"]["reelWinDuePercentByBand"][0])
print("cycles", d["payoutCycles"]["playsPerCycle"], d["payoutCycles"]["reelBankPercent"], d["payoutCycles"]["jackpotsPerCycle"])
print("tile", d["dodeVudu"]["tiles"][2]["texture"], d["dodeVudu"]["tiles"][12]["valuePence"], d["dodeVudu"]["radius"])
print("coins", d["roviDiraz"]["coins"], d["roviDiraz"]["rows"], d["roviDiraz"]["coinValuePence"])
print("symbol", d["symbols"]["symbols"][8]["name"], d["trailBonus"]["options"][4]["shown"])
)";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty or missing file inserts nothing, which only sets the fail bit of the string stream;
    // the result is then an empty string, as the usage error check needs.
    text << in.rdbuf();
    return text.str();
}

// Writes numbers the way Python prints a list, so the text can be compared with the digest
// directly: 50, 100 and 200 become "[50, 100, 200]". The length test holds once something follows
// the bracket, which keeps a comma from preceding the first value.
template <typename Range>
std::string list(const Range& values)
{
    std::string text = "[";
    for (const auto value : values)
        text += (text.size() > 1 ? ", " : "") + std::to_string(value);
    return text + "]";
}

class TorbelleTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("tables-" + std::to_string(::getpid()));
        fs::create_directories(m_root);
        ASSERT_TRUE(fs::exists(kTool)) << kTool << " has not been built";
    }
    void TearDown() override { fs::remove_all(m_root); }

    /// Runs the tool; its exit status, standard output in out.json and error text in err.
    int run(const std::string& arguments, std::string& err) const
    {
        // The two streams go to separate files so that error text cannot spoil the JSON. Both
        // redirections truncate, so nothing from an earlier run in the same test remains.
        const std::string command = quoted(kTool) + " " + arguments + " >" + quoted((m_root / "out.json").string())
                                    + " 2>" + quoted((m_root / "err.txt").string());
        const int status = std::system(command.c_str());
        err = readFile(m_root / "err.txt");
        // Exit statuses lie in 0 to 255, so -1 cannot be mistaken for one. It covers a command
        // ended by a signal and a failure of system itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const { return readFile(m_root / "out.json"); }
    std::string digest() const
    {
        const fs::path script = m_root / "digest.py";
        std::ofstream(script) << kDigest;
        // Python's errors are merged into the result, so a missing key turns up as a traceback in
        // the failed comparison.
        return runCommand("python3 " + quoted(script.string()) + " " + quoted((m_root / "out.json").string()) + " 2>&1").output;
    }

    fs::path m_root;
};

} // namespace

TEST_F(TorbelleTablesTest, PrintsEveryTableAsJsonThatAgreesWithTheGame)
{
    std::string err;
    ASSERT_EQ(run("", err), 0) << err;
    // The pieces follow the print calls of kDigest in order, so a change to one needs the same
    // change in the other. The third script number counts the scripts that pass the walk and
    // equals the first two only if all of them do. True is Python's spelling of a matching count
    // per pound, where a total of 300 pence is counted at index 2. The pound sign's two bytes have
    // a literal of their own because the hex escape would otherwise take in the digit 1 after it.
    const std::string expected =
        "tables symbols stakes winPlans reelStrips gambleLadders gambleOdds offerWeights dueTables payoutCycles "
        "features trailBonus dodeVudu roviDiraz torbelleRings torbelleScripts\n"
        "scripts " + std::to_string(kTorbelleScriptCount) + " " + std::to_string(kTorbelleScriptCount) + " "
        + std::to_string(kTorbelleScriptCount) + " True\n"
        "jackpots " + list(std::array<int, 3>{ jackpotValueFor(50), jackpotValueFor(100), jackpotValueFor(200) }) + "\n"
        "red7s " + list(std::array<int, 3>{ kWinPlans[0][kRowRed7s].prize, kWinPlans[1][kRowRed7s].prize, kWinPlans[2][kRowRed7s].prize }) + "\n"
        "stop " + std::to_string(symbolOf(kReelStrips[2][8])) + " " + std::to_string(trailNumberOf(kReelStrips[2][8])) + " "
        + std::to_string(stripTrailTotal(kReelStrips[0])) + "\n"
        "odds " + list(kGambleOdds) + " " + std::to_string(kLadders[2][7]) + "\n"
        "offers 100 " + std::to_string(COffers::kTierMaximum[1]) + "\n"
        "due " + std::to_string(kFeatureDueOdds[9]) + " " + std::to_string(kReelWinDueOdds[0]) + "\n"
        "cycles " + std::to_string(kCyclePlays) + " " + std::to_string(kReelBankPercent) + " " + list(kJackpotsPerCycle) + "\n"
        "tile " + std::string(kDodeVuduTiles[2].texture) + " " + std::to_string(kDodeVuduTiles[12].value) + " 250\n"
        "coins " + std::to_string(kRoviDirazCoins) + " 5 " + std::to_string(kRoviDirazCoinValue) + "\n"
        "symbol \xC2\xA3" "1 SKILL SHOT\n";
    EXPECT_EQ(digest(), expected);
}

TEST_F(TorbelleTablesTest, PrintsOnlyTheTablesAskedFor)
{
    std::string err;
    ASSERT_EQ(run("--table dodeVudu --table stakes", err), 0) << err;
    const std::string text = digest();
    // Only the first line is compared, because the script stops at the absent torbelleRings right
    // after printing it. The names come in the order of the arguments: in the full listing stakes
    // stands before dodeVudu.
    EXPECT_EQ(text.substr(0, text.find('\n')), "tables dodeVudu stakes");
}

TEST_F(TorbelleTablesTest, HelpNamesEveryTableAndBadArgumentsAreUsageErrors)
{
    std::string err;
    ASSERT_EQ(run("--help", err), 0);
    const std::string help = output();
    // The two spaces before a name and the one after it make the search match a whole entry, not a
    // name that is part of a longer word.
    for (const char* name : { "symbols", "stakes", "winPlans", "reelStrips", "gambleLadders", "gambleOdds", "offerWeights",
                              "dueTables", "payoutCycles", "features", "trailBonus", "dodeVudu", "roviDiraz",
                              "torbelleRings", "torbelleScripts" })
        EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos) << name;

    EXPECT_EQ(run("--table nosuch", err), 2);
    EXPECT_NE(err.find("no table named nosuch"), std::string::npos) << err;
    EXPECT_EQ(run("--table", err), 2);
    EXPECT_EQ(run("--json", err), 2);
    // This reads out.json from the run just above, so it speaks for the "--json" case only.
    EXPECT_TRUE(output().empty()) << "nothing is printed on a usage error";
    // Opening /dev/full succeeds but writing to it fails for lack of space, so the tool starts
    // normally and meets the error only when its output is written. The command is built here
    // because run would send the output to out.json. Status 1 keeps this failure apart from a
    // usage error, which gives 2.
    const int full = std::system((quoted(kTool) + " >/dev/full 2>/dev/null").c_str());
    EXPECT_EQ(WIFEXITED(full) ? WEXITSTATUS(full) : -1, 1) << "a failed write is not reported as success";
}
