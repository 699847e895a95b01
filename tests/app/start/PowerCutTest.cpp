// The built game killed with SIGKILL at random moments against the cabinet simulator and
// restarted on the same variables folder, by the bench script's short run: the books balance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

TEST(PowerCutTest, KilledPlaysAreCompletedOnceAndTheBooksBalance)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("torbelle-power-cut-" + std::to_string(::getpid()));
    const std::string report = (out.string() + ".txt");
    const std::string command = std::string("python3 ") + TORBELLE_SOURCE_DIR + "/bench/power-cut --kills 8 --seed 3" +
                                " --least 0.5 --most 6 --check --build " + TORBELLE_BINARY_DIR + " --out " + out.string() +
                                " >" + report + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream file(report);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("books balance"), std::string::npos) << text;
    std::filesystem::remove_all(out);
    std::filesystem::remove(report);
}

} // namespace
