// The README's run command without a display: a short headless run of scripts/run against the
// built tree ends cleanly, prints its totals and saves the screenshots of its first moments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Runs a shell command; its exit code (-1 when it did not exit) and everything it printed.
int runCommand(const std::string& command, std::string& output)
{
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(RunScriptTest, AShortHeadlessRunEndsCleanlyWithItsTotalsAndScreenshots)
{
    std::string found;
    if (runCommand("command -v xvfb-run", found) != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path out = fs::temp_directory_path() / ("torbelle-run-" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string command = std::string("ALSOFT_DRIVERS=null ") + TORBELLE_SOURCE_DIR +
                                "/scripts/run --headless --seconds 12 --more 0 --build " + TORBELLE_BINARY_DIR +
                                " --output " + out.string();
    std::string output;
    ASSERT_EQ(runCommand(command, output), 0) << output;

    for (const char* section : { "== Cabinet ledger", "== Plays", "per minute of game time",
                                 "per minute of wall time", "== The game's meters", "Journal.dat", "== Screenshots" })
        EXPECT_NE(output.find(section), std::string::npos) << section << " in\n" << output;
    EXPECT_NE(output.find("stake "), std::string::npos) << "the player put money in and played:\n" << output;
    for (const char* shot : { "attract.png", "spin.png" }) {
        SCOPED_TRACE(shot);
        EXPECT_TRUE(fs::exists(out / "shots" / shot)) << output;
        EXPECT_GT(fs::exists(out / "shots" / shot) ? fs::file_size(out / "shots" / shot) : 0, 10000u);
    }
    EXPECT_TRUE(fs::exists(out / "vars" / "Journal.dat"));
    EXPECT_FALSE(fs::exists(out / "vars" / "output" / "executing")) << "the game ended cleanly";
    fs::remove_all(out);
}
