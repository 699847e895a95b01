// The program itself: the same arguments give the same report byte for byte whatever the number
// of jobs, and shards merged give the report of the whole run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ran {
    int status = -1;
    std::string out;
};

Ran run(const std::string& arguments)
{
    const std::string command = std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle-lab " + arguments + " 2>/dev/null";
    Ran ran;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        ran.out.append(buffer, got);
    const int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

} // namespace

TEST(LabToolTest, SameReportForAnyJobsAndForMergedShards)
{
    const std::string run1 = "--plays 2400 --session-plays 400 --stake 100 --strategy chance:0.5,exchange --seed 5";
    const Ran one = run(run1 + " --jobs 1");
    ASSERT_EQ(one.status, 0) << one.out;
    EXPECT_NE(one.out.find("2400 real plays"), std::string::npos);
    EXPECT_NE(one.out.find("Shell's books: balanced"), std::string::npos);
    EXPECT_EQ(run(run1 + " --jobs 4").out, one.out);

    const std::string folder = (std::filesystem::temp_directory_path() / ("lab-shards-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(run(run1 + " --shard " + std::to_string(k) + "/3 > " + folder + "/part-" + std::to_string(k) + ".json").status, 0);
    const Ran merged = run("merge " + folder + "/part-3.json " + folder + "/part-1.json " + folder + "/part-2.json");
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.out, one.out);
    const Ran twice = run("merge " + folder + "/part-1.json " + folder + "/part-1.json");
    EXPECT_EQ(twice.status, 1);
    std::filesystem::remove_all(folder);
}

TEST(LabToolTest, RefusesWhatItCannotRead)
{
    EXPECT_NE(run("--stake 75").status, 0);
    EXPECT_EQ(run("--strategy gamble").status, 1);
    EXPECT_EQ(run("--shard 4/3").status, 1);
    EXPECT_EQ(run("--package /nonexistent.vmz").status, 1);
    EXPECT_EQ(run("--version").out.substr(0, 13), "torbelle-lab ");
}
