// The game's command line: its own options read, the shell's passed by, and every option it
// knows but cannot use told apart.
#include "app/start/GameArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

GameArguments read(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "torbelle");
    return GameArguments::fromCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

} // namespace

TEST(GameArgumentsTest, TheGameReadsItsOwnArgumentsAndLeavesOthers)
{
    const GameArguments a = read({"-server=10.0.0.2", "-desk=600x900", "-frames=5", "-shots=/tmp/s", "-other",
                                  "--shell-flag=1", "-port=7000", "-data=/", "-desk"});
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.shell.server, "10.0.0.2");
    EXPECT_EQ(a.shell.port, 7000);
    EXPECT_EQ(a.dataFolder, "/");
    EXPECT_EQ(a.deskArgument, "-desk") << "later arguments override earlier ones";
    EXPECT_EQ(a.frames, 5);
    EXPECT_EQ(a.shotsFolder, "/tmp/s");
    EXPECT_FALSE(a.help);
    EXPECT_FALSE(a.version);
    EXPECT_TRUE(read({"--help"}).help);
    EXPECT_TRUE(read({"--version"}).version);
    const GameArguments none = read({});
    EXPECT_EQ(none.shell.server, "127.0.0.1");
    EXPECT_EQ(none.shell.port, 6669);
    EXPECT_TRUE(none.deskArgument.empty());
    EXPECT_TRUE(none.dataFolder.empty());
    EXPECT_EQ(read({"-server="}).error, "") << "an empty address is the shell's own business";
}

TEST(GameArgumentsTest, AnOptionTheGameKnowsWithAValueItCannotUseIsABadCommandLine)
{
    struct Case {
        const char* argument;
        const char* error;   // the start of what the game says
    };
    const Case cases[] = {
        {"-port=x",          "-port=x: the game takes -port=N with N a whole number from 1 to 65535"},
        {"-port=0",          "-port=0: the game takes -port=N"},
        {"-port=65536",      "-port=65536: the game takes -port=N"},
        {"-port=70x",        "-port=70x: the game takes -port=N"},
        {"-port",            "-port needs its value: -port=N"},
        {"--port=7000",      "--port=7000: the game takes -port=N"},
        {"--port",           "--port: the game takes -port=N"},
        {"-frames=-1",       "-frames=-1: the game takes -frames=N"},
        {"-desk=600",        "-desk=600: the game takes -desk or -desk=WIDTHxHEIGHT"},
        {"-desk=0x900",      "-desk=0x900: the game takes -desk"},
        {"-data=",           "-data=: the game takes -data=DIR with DIR an existing folder"},
        {"-data=/no/such",   "-data=/no/such: the game takes -data=DIR"},
        {"-shots=",          "-shots=: the game takes -shots=DIR"},
        {"-server",          "-server needs its value: -server=ADDRESS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const GameArguments a = read({"-port=7000", c.argument, "-frames=x"});
        EXPECT_EQ(a.error.rfind(c.error, 0), 0u) << a.error << "\n   the first bad argument is the one told";
    }
}
