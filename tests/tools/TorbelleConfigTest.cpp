// torbelle-config on a copy of itself: show, set in place, refusals, and the options the copy then reads.
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built torbelle-config as a child process and compares its output, its exit status and
// the bytes of the file it works on with fixed expectations. SetUp puts a fresh copy of the tool
// in a temporary folder before each test and TearDown removes the folder, so one test's edits do
// not reach the next. The original tool shows and edits the copy; the copy itself is run once, to
// prove that an edit reaches a running program. The listing below is the full text expected from
// an unedited program, and the expected text after an edit is derived from it.
const std::string kShipped =
    "1=7     video device kind: OpenGL\n"
    "2=0     screen size: the game's own\n"
    "3=1     colour depth: 32 bits\n"
    "4=0     window mode: left as the game sets it\n"
    "5=0     not read by the game: no effect\n"
    "6=0     not read by the game: no effect\n"
    "7=0     PAYOUTPERCENTAGE in User.ini: used\n"
    "8=0     PRICEOFPLAY in User.ini: used\n"
    "9=0     MAXIMUMPRIZE in User.ini: used\n"
    "10=0    error mode: errors are logged\n"
    "11=0    platform: none; PlatformCommunicationProtocols in User.ini may name one\n";

// The shipped text with the lines of some options replaced (each line begins "KEY=").
std::string shippedWith(const std::vector<std::string>& lines)
{
    // Walks the text one line at a time. The end index is one past the newline, so the newline is
    // part of the line and a replacement has to add its own. The last line of kShipped must also
    // end in a newline: otherwise find returns npos, adding 1 wraps to 0 and the loop starts again
    // from the top.
    std::string text;
    std::size_t at = 0;
    while (at < kShipped.size()) {
        const std::size_t end = kShipped.find('\n', at) + 1;
        std::string line = kShipped.substr(at, end - at);
        // The key is compared together with its equals sign, and rfind from position 0 is a prefix
        // test. So a replacement starting "1=" matches the line "1=7" but leaves "10=0" and "11=0"
        // alone.
        for (const std::string& replacement : lines)
            if (line.rfind(replacement.substr(0, replacement.find('=') + 1), 0) == 0)
                line = replacement + "\n";
        text += line;
        at = end;
    }
    return text;
}

CommandOutput run(const std::string& command)
{
    // Error text is merged into the output, so the refusal tests find a message whichever stream
    // carries it.
    return runCommand(command + " 2>&1");
}

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TorbelleConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tool = fs::path(TORBELLE_BINARY_DIR) / "bin" / "torbelle-config";
        ASSERT_TRUE(fs::exists(m_tool)) << m_tool << " is not built";
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process share the name, so leftovers are cleared before the folder is made.
        m_folder = fs::temp_directory_path() / ("torbelle-config-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_copy = m_folder / "program";
        fs::copy_file(m_tool, m_copy);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The tool itself changes the copy; the copy is only run, never written while it runs.
    CommandOutput tool(const std::string& args) const { return run(m_tool.string() + " " + args); }

    fs::path m_tool;
    fs::path m_folder;
    fs::path m_copy;
};

TEST_F(TorbelleConfigTest, SetsValuesThatTheProgramThenReads)
{
    EXPECT_EQ(tool("show " + m_copy.string()).output, kShipped);

    const std::string changed = shippedWith({ "1=5     video device kind: Direct3D 9 (not on this platform)",
                                              "10=3    error mode: fatal: every error shows a box and ends the game",
                                              "11=2    platform: gamestec or gamesnet (automation)" });
    const CommandOutput set = tool("set " + m_copy.string() + " 1=5 10=3 11=2");
    EXPECT_EQ(set.status, 0) << set.output;
    EXPECT_EQ(set.output, changed);
    // The size must not change, because values are overwritten in place, and the edited file must
    // keep its execute bit or it could not be run below.
    EXPECT_EQ(fs::file_size(m_copy), fs::file_size(m_tool));
    EXPECT_NE(fs::status(m_copy).permissions() & fs::perms::owner_exec, fs::perms::none);

    // The changed program reads its own block from memory through the user options.
    const CommandOutput own = run("cd " + m_folder.string() + " && " + m_copy.string() + " built-in");
    EXPECT_EQ(own.status, 0) << own.output;
    EXPECT_EQ(own.output, changed);
    // The original must still report the shipped values, which shows that the edit went into the
    // copy alone.
    EXPECT_EQ(tool("built-in").output, kShipped);
}

TEST_F(TorbelleConfigTest, RefusesBadRequestsAndLeavesFileAlone)
{
    fs::path notProgram = m_folder / "text";
    std::ofstream(notProgram) << "no block here\n";
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // The numeric cases sit just past a limit, such as 8 where option 1 takes 0 to 7. "1=5 12=1"
    // pairs a valid edit with an invalid one: with the byte comparison after the loop, it shows
    // that the valid half is not written when the other half is refused.
    const Case cases[] = {
        {"set " + m_copy.string() + " 2=1,2", 1, "length cannot change"},
        {"set " + m_copy.string() + " 1=5 12=1", 1, "KEY 1 to 11"},
        {"set " + m_copy.string() + " 1=256", 1, "bytes 0 to 255"},
        {"set " + m_copy.string() + " 1", 1, "KEY=VALUE"},
        {"set " + m_copy.string() + " 01=1", 1, "KEY 1 to 11 (no leading zeros)"},
        {"set " + m_copy.string() + " 2=01", 1, "bytes 0 to 255 separated by commas (no leading zeros)"},
        {"set " + m_copy.string() + " 1=8", 1, "option 1 (video device kind) takes 0 to 7"},
        {"set " + m_copy.string() + " 3=3", 1, "option 3 (colour depth) takes 0 to 2"},
        {"set " + m_copy.string() + " 11=6", 1, "option 11 (platform) takes 0 to 5"},
        {"set " + m_copy.string() + " 2=9", 1, "option 2 (screen size) takes 0 to 8"},
        {"show " + notProgram.string(), 1, "no Torbelle option block"},
        {"show " + (m_folder / "missing").string(), 1, "cannot read"},
        {"frobnicate", 2, "unknown command frobnicate"},
        {"--help", 0, "Usage"},
    };
    const std::string before = fileBytes(m_copy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandOutput result = tool(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    EXPECT_EQ(fileBytes(m_copy), before);
}

TEST_F(TorbelleConfigTest, RefusesFileWithTwoBlocks)
{
    const std::string program = fileBytes(m_copy);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool opens it.
    std::ofstream(m_folder / "twice", std::ios::binary) << program << program;
    const CommandOutput result = tool("show " + (m_folder / "twice").string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("2 option blocks"), std::string::npos) << result.output;
}

} // namespace
