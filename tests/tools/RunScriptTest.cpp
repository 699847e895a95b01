// The README's run command without a display: a short headless run of scripts/run against the
// built tree ends cleanly, prints its totals (the plays that won, not every play's end) and
// saves the screenshots of its first moments; Ctrl-C ends it early with its totals; a second
// game refused and a bad option are one line each.
#include "settings/CInstanceRegistry.h"
#include "CabinetProcess.h"
#include "tests/support/ChildExit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// One run of scripts/run in a folder of its own (output, configuration and state homes), its
/// output collected in a file; killed with its children if it is still running at the end.
class ScriptRun {
public:
    ScriptRun(const fs::path& folder, std::vector<std::string> options)
        : m_folder(folder)
    {
        fs::create_directories(folder / "config");
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::setpgid(0, 0);
        const int output = ::open((folder / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::signal(SIGINT, SIG_DFL);
        std::vector<std::string> all{std::string(TORBELLE_SOURCE_DIR) + "/scripts/run", "--headless", "--build",
                                     TORBELLE_BINARY_DIR, "--output", (folder / "run").string()};
        all.insert(all.end(), options.begin(), options.end());
        cabinettest::execProgram(std::move(all));
    }
    ~ScriptRun()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    /// The exit code once the script ended within timeoutMs.
    std::optional<int> waitExit(int timeoutMs) { return testsupport::waitForExit(m_pid, m_status, timeoutMs, 50); }
    /// Ctrl-C: SIGINT to the script's process group, as a terminal sends it.
    void interrupt() { ::kill(-m_pid, SIGINT); }
    std::string output() const { return readFile(m_folder / "output.txt"); }
    fs::path out() const { return m_folder / "run"; }
    fs::path config() const { return m_folder / "config"; }

private:
    fs::path m_folder;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

fs::path scratch(const char* name)
{
    return fs::temp_directory_path() / ("torbelle-run-" + std::string(name) + "-" + std::to_string(::getpid()));
}

bool eventually(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

/// The ledger's count of events of a kind, and of those that moved money.
struct EventCount {
    int all = 0;
    int withMoney = 0;
};
EventCount countEvents(const fs::path& ledger, const std::string& kind)
{
    EventCount count;
    std::ifstream lines(ledger);
    const std::regex event("\"event\": \"" + kind + "\", \"amount\": (-?[0-9]+)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, event)) {
            ++count.all;
            count.withMoney += std::stol(match[1]) != 0;
        }
    }
    return count;
}

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v Xvfb >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb is not installed";
    }
};

} // namespace

TEST_F(RunScriptTest, AShortHeadlessRunEndsCleanlyWithItsTotalsAndScreenshots)
{
    ScriptRun run(scratch("short"), {"--seconds", "12", "--more", "0"});
    ASSERT_EQ(run.waitExit(120000), 0) << run.output();
    const std::string output = run.output();
    for (const char* section : { "== Cabinet ledger", "== Plays", "per minute of game time",
                                 "per minute of wall time", "== The game's meters", "Journal.dat", "== Screenshots" })
        EXPECT_NE(output.find(section), std::string::npos) << section << " in\n" << output;
    EXPECT_NE(output.find("stake "), std::string::npos) << "the player put money in and played:\n" << output;
    const EventCount wins = countEvents(run.out() / "ledger.jsonl", "win");
    ASSERT_GT(wins.all, 0) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex("\n  win +" + std::to_string(wins.withMoney) +
                                                      " plays .*\\(of " + std::to_string(wins.all) + " plays ended\\)")))
        << "the plays that won, of all that ended:\n" << output;
    for (const char* shot : { "attract.png", "spin.png" }) {
        SCOPED_TRACE(shot);
        EXPECT_TRUE(fs::exists(run.out() / "shots" / shot)) << output;
        EXPECT_GT(fs::exists(run.out() / "shots" / shot) ? fs::file_size(run.out() / "shots" / shot) : 0, 10000u);
    }
    EXPECT_TRUE(fs::exists(run.out() / "vars" / "Journal.dat"));
    EXPECT_FALSE(fs::exists(run.out() / "vars" / "output" / "executing")) << "the game ended cleanly";
}

TEST_F(RunScriptTest, CtrlCEndsBothProgramsAndStillPrintsTheTotals)
{
    ScriptRun run(scratch("interrupted"), {"--seconds", "120", "--more", "0"});
    ASSERT_TRUE(eventually([&] { return countEvents(run.out() / "ledger.jsonl", "stake").all > 0; }, 60000))
        << run.output();
    const auto interrupted = std::chrono::steady_clock::now();
    run.interrupt();
    ASSERT_EQ(run.waitExit(60000), 0) << run.output();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(30)) << "it ended at once";
    const std::string output = run.output();
    for (const char* section : { "== Cabinet ledger", "== Plays", "== The game's meters", "== Screenshots" })
        EXPECT_NE(output.find(section), std::string::npos) << section << " in\n" << output;
    EXPECT_NE(readFile(run.out() / "game.log").find("the game ended with status 0"), std::string::npos);
    EXPECT_FALSE(fs::exists(run.out() / "vars" / "output" / "executing")) << "the game ended cleanly";
    // The game ended through the shell's term, before the cabinet: every play it began is reported.
    EXPECT_EQ(countEvents(run.out() / "ledger.jsonl", "stake").all, countEvents(run.out() / "ledger.jsonl", "win").all);
}

TEST_F(RunScriptTest, ARefusedSecondGameAndAMissingValueAreOneLineEach)
{
    {
        ScriptRun noValue(scratch("no-value"), {"--seconds"});
        ASSERT_EQ(noValue.waitExit(10000), 2);
        EXPECT_EQ(noValue.output(), "scripts/run: --seconds needs a value (see --help)\n");
    }
    // A game already running on this machine holds the key.
    const fs::path folder = scratch("refused");
    fs::create_directories(folder / "config");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    CInstanceRegistry running;
    ASSERT_FALSE(running.checkInstance(kTorbelleInstanceKey));
    ::unsetenv("XDG_CONFIG_HOME");
    ScriptRun refused(folder, {"--seconds", "20"});
    ASSERT_EQ(refused.waitExit(60000), 15) << refused.output();
    const std::string output = refused.output();
    EXPECT_EQ(output.find("Traceback"), std::string::npos) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex("\nscripts/run: the game did not start: torbelle: another copy "
                                                      "of the game is running[^\n]*\n$")))
        << output;
}
