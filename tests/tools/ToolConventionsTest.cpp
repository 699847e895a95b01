// What every tool's command line shares: --help, --version, "--opt=value" and "--opt value", and
// one wording and exit status for a missing value, a bad value and an unknown option.
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The arguments go to the shell unquoted on purpose: "--plays 0" has to arrive as two words, while
// only the path is protected by quoted(). Each call runs the tool twice, once per stream, and the
// status is that of the second run.
ToolRun runTool(const std::string& tool, const std::string& arguments)
{
    const std::string path = TORBELLE_BINARY_DIR "/bin/" + tool;
    ToolRun run;
    // The order of the redirections matters. Standard error is first pointed at the pipe and only
    // then is standard output dropped; the other way round both would end in /dev/null.
    const CommandOutput err = runCommand(quoted(path) + " " + arguments + " 2>&1 >/dev/null");
    const CommandOutput out = runCommand(quoted(path) + " " + arguments + " 2>/dev/null");
    run.status = out.status;
    run.out = out.output;
    run.err = err.output;
    return run;
}

struct Tool {
    const char* name;
    const char* option;      // an option that takes a value, or null
    const char* badValue;    // a value it refuses
    const char* needs;       // what it says the option needs
};

// A null option ends a tool's checks after the unknown option, and a null badValue ends them after
// the missing value. A row with a badValue must also fill in needs, which is joined to a string
// below.
const Tool kTools[] = {
    { "torbelle-meters",  nullptr,     nullptr, nullptr },
    { "torbelle-config",  nullptr,     nullptr, nullptr },
    { "torbelle-sim",     "--plays",   "0",     "--plays needs a whole number of plays from 1 up" },
    { "torbelle-cabinet", "--port",    "x",     "--port needs a port number from 0 to 65535" },
    { "torbelle-vmz",     "--password-file", nullptr, nullptr },
    { "torbelle-media",   "--package", nullptr, nullptr },
    { "torbelle-tables",  "--table",   nullptr, nullptr },
    { "mediakit",         "--font",    nullptr, nullptr },
};

} // namespace

TEST(ToolConventionsTest, EveryToolHasHelpVersionAndOneWordingForABadCommandLine)
{
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const std::string name = tool.name;

        const ToolRun help = runTool(name, "--help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

        const ToolRun version = runTool(name, "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " TORBELLE_VERSION "\n");

        const ToolRun unknown = runTool(name, "--frobnicate");
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(unknown.err, name + ": unknown option --frobnicate (see --help)\n");
        EXPECT_EQ(unknown.out, "");

        if (tool.option == nullptr)
            continue;
        // The option stands last on the command line, so there is no following word to take as its
        // value.
        const ToolRun missing = runTool(name, tool.option);
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.err, name + ": " + tool.option + " needs a value (see --help)\n");
        if (tool.badValue == nullptr)
            continue;
        const std::string refusal = name + ": " + tool.needs;
        for (const std::string& spelling : { std::string(tool.option) + "=" + tool.badValue,
                                             std::string(tool.option) + " " + tool.badValue }) {
            SCOPED_TRACE(spelling);
            const ToolRun bad = runTool(name, spelling);
            EXPECT_EQ(bad.status, 2);
            // Only the start of the message is fixed, so a tool may add more after the wording in
            // the table.
            EXPECT_EQ(bad.err.rfind(refusal, 0), 0u) << bad.err;
        }
    }
}
