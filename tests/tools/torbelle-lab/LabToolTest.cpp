// The program itself: the same arguments give the same report byte for byte whatever the number
// of jobs, and shards merged give the report of the whole run.
#include "tests/tools/ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Runs the built torbelle-lab binary through the shell and checks its exit status and standard
// output. Standard error is thrown away, so the compared text is the report alone. One test
// compares whole reports across job counts and merged shards; the other feeds bad input and
// expects status 2 for a command line that cannot be understood, 1 for a file that cannot be used.
CommandOutput run(const std::string& arguments)
{
    return runCommand(std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle-lab " + arguments + " 2>/dev/null");
}

} // namespace

TEST(LabToolTest, SameReportForAnyJobsAndForMergedShards)
{
    const std::string run1 = "--plays 2400 --session-plays 400 --stake 100 --strategy chance:0.5,exchange --seed 5";
    const CommandOutput one = run(run1 + " --jobs 1");
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_NE(one.output.find("2400 real plays"), std::string::npos);
    EXPECT_NE(one.output.find("Shell's books: balanced"), std::string::npos);
    EXPECT_EQ(run(run1 + " --jobs 4").output, one.output);

    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string folder = (std::filesystem::temp_directory_path() / ("lab-shards-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(run(run1 + " --shard " + std::to_string(k) + "/3 > " + folder + "/part-" + std::to_string(k) + ".json").status, 0);
    // The parts are given out of order, so the merge may not depend on the order of its arguments.
    const CommandOutput merged = run("merge " + folder + "/part-3.json " + folder + "/part-1.json " + folder + "/part-2.json");
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.output, one.output);
    const CommandOutput twice = run("merge " + folder + "/part-1.json " + folder + "/part-1.json");
    EXPECT_EQ(twice.status, 1);
    std::filesystem::remove_all(folder);
}

TEST(LabToolTest, RefusesWhatItCannotRead)
{
    // Shards count from 1, so both 0/3 and 4/3 fall outside.
    for (const char* bad : { "--stake 75", "--strategy gamble", "--strategy=rung:8", "--shard 4/3", "--shard 0/3",
                             "--shard 3", "merge", "merge --plays 10 part.json", "play" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run(bad).status, 2);
    }
    EXPECT_EQ(run("--package /nonexistent.vmz").status, 1);
    EXPECT_EQ(run("merge /nonexistent.json").status, 1);
}
