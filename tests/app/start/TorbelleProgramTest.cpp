// The built torbelle program, run as a process under the test's X display: a whole run against
// the cabinet simulator ended by "term", second launches meanwhile and at the same moment, each
// way a start can fail with its exit status, its one line on standard error and its log line
// and every stored file intact, and the installed program run from another folder.
#include "journal/CJournal.h"
#include "settings/CSavedVariables.h"
#include "tests/shell/LoopbackPeer.h"
#include "tests/support/ChildExit.h"
#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using cabinettest::eventually;

const fs::path kProgram = fs::path(TORBELLE_BINARY_DIR) / "bin" / "torbelle";
const fs::path kPackage = fs::path(TORBELLE_BINARY_DIR) / "game" / "data2.vmz";
constexpr uid_t kNobody = 65534;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::int32_t meterIn(const fs::path& journal, const char* name)
{
    CJournal stored;
    stored.loadFromPath(journal.string());
    return stored.value(name);
}

/// One run of the program in its own folder; killed if it is still running at the end.
class GameProcess {
public:
    struct Options {
        std::vector<std::string> arguments;
        fs::path folder;                      // the working folder; output goes to its run.log
        fs::path program = kProgram;
        fs::path config;                      // XDG_CONFIG_HOME (the instance registration)
        fs::path state;                       // XDG_STATE_HOME
        bool withDisplay = true;
        const char* soundDrivers = "null";    // ALSOFT_DRIVERS
        bool responderInFolder = true;        // the built-in responder's folder: "./live"
        bool asNobody = false;                // a user that cannot write a read-only folder
    };

    explicit GameProcess(Options options)
        : m_log(options.folder / "run.log"), m_errors(options.folder / "run.err")
    {
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        const int log = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int errors = ::open(m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        if (::chdir(options.folder.c_str()) != 0)
            ::_exit(126);
        ::setenv("XDG_CONFIG_HOME", options.config.c_str(), 1);
        ::setenv("XDG_STATE_HOME", options.state.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", options.soundDrivers, 1);
        if (options.responderInFolder)
            ::setenv("TORBELLE_RESPONDER_PROFILE", "./", 1);
        else
            ::unsetenv("TORBELLE_RESPONDER_PROFILE");
        if (!options.withDisplay)
            ::unsetenv("DISPLAY");
        if (options.asNobody && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(125);
        std::vector<std::string> all{options.program.string()};
        all.insert(all.end(), options.arguments.begin(), options.arguments.end());
        cabinettest::execProgram(std::move(all));
    }
    ~GameProcess()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    /// The exit code once the process ended within timeoutMs; nothing while it still runs.
    std::optional<int> waitExit(int timeoutMs) { return testsupport::waitForExit(m_pid, m_status, timeoutMs); }
    bool isRunning() { return ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    /// Everything it printed, standard output then standard error.
    std::string output() const { return readFile(m_log) + readFile(m_errors); }
    std::string errors() const { return readFile(m_errors); }

private:
    fs::path m_log;
    fs::path m_errors;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

/// A start that failed: its exit status, and one line on standard error with the reason and the
/// log file's path.
void expectFailedStart(GameProcess& game, int status, const std::string& reason, const fs::path& log)
{
    ASSERT_EQ(game.waitExit(30000), status) << game.output();
    const std::string errors = game.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("torbelle: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(reason), std::string::npos) << errors;
    EXPECT_NE(errors.find("; the log: " + log.string() + "\n"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(log)) << log;
}

class TorbelleProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
        ASSERT_TRUE(fs::exists(kPackage)) << kPackage << " is made by the default build";
        m_root = fs::temp_directory_path() /
                 ("torbelle-program-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "config");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(m_root, fs::perms::all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }
    /// A working folder with the package (unless told otherwise).
    fs::path folder(const std::string& name, bool withPackage = true)
    {
        const fs::path path = m_root / name;
        fs::create_directories(path);
        if (withPackage)
            fs::create_symlink(kPackage, path / "data2.vmz");
        return path;
    }
    GameProcess::Options options(const fs::path& working, std::vector<std::string> arguments)
    {
        GameProcess::Options o;
        o.arguments = std::move(arguments);
        o.folder = working;
        o.config = m_root / "config";
        o.state = m_root / "state";
        return o;
    }
    /// A journal, settings and saved variables as an earlier run left them in vars.
    static void leaveStoredState(const fs::path& vars)
    {
        fs::create_directories(vars);
        CJournal earlier;
        earlier.add("Game Launches", 5);
        writeFile(vars / "Journal.dat", earlier.encode(1));
        writeFile(vars / "Save.dat", std::string(kGameSaveBytes, '\x01'));
        writeFile(vars / "GameSettings.dat", "settings of an earlier run");
    }
    static std::string storedBytes(const fs::path& vars)
    {
        return readFile(vars / "Journal.dat") + readFile(vars / "Save.dat") + readFile(vars / "GameSettings.dat");
    }
    std::string registeredWindow() const
    {
        return readFile(m_root / "config" / "torbelle" / "registry");
    }

    fs::path m_root;
};

} // namespace

TEST_F(TorbelleProgramTest, RunsAgainstTheCabinetRefusesASecondLaunchAndEndsOnTerm)
{
    const fs::path vars = m_root / "vars";
    fs::create_directories(vars);
    cabinettest::CabinetProcess cabinet({"--vars", vars.string()});
    const fs::path runFlag = vars / "output" / "executing";
    EXPECT_FALSE(fs::exists(runFlag));
    GameProcess first(options(folder("first"), {"-port=" + std::to_string(cabinet.port())}));
    ASSERT_TRUE(eventually([&] { return fs::exists(runFlag) && registeredWindow().find("hWnd") != std::string::npos; },
                           60000))
        << first.output();
    EXPECT_TRUE(std::regex_match(readFile(runFlag), std::regex(R"(\d{1,2}/\d{1,2}/\d{4} \d\d:\d\d:\d\d)")))
        << readFile(runFlag);

    const fs::path secondFolder = folder("second");
    GameProcess second(options(secondFolder, {"-port=" + std::to_string(cabinet.port())}));
    const fs::path secondLog = secondFolder / "variable" / "output" / "error.txt";
    expectFailedStart(second, 15, "another copy of the game is running", secondLog);
    EXPECT_NE(readFile(secondLog).find("[ CStart ] Ln176,Application currently registered"), std::string::npos);
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(fs::exists(runFlag));

    EXPECT_EQ(cabinet.ask("coin 500"), "{\"ok\": true}");
    EXPECT_EQ(cabinet.ask("term"), "{\"ok\": true}");
    ASSERT_EQ(first.waitExit(30000), 0) << first.output();
    EXPECT_FALSE(fs::exists(runFlag)) << "a clean end removes the run flag";
    EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Launches"), 1);
    EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Exits"), 1);
    EXPECT_EQ(fs::file_size(vars / "Save.dat"), kGameSaveBytes);
    EXPECT_TRUE(fs::exists(vars / "GameSettings.dat"));
    EXPECT_EQ(registeredWindow().find("hWnd"), std::string::npos) << "unregistered at the end";
    EXPECT_EQ(readFile(vars / "output" / "error.txt"), "") << "a clean run logs nothing";
}

TEST_F(TorbelleProgramTest, PlatformAttachFailuresEndTheStartWithTheirLine)
{
    const fs::path unattachable = folder("unattachable", false);
    const fs::path program = unattachable / "torbelle";
    fs::copy_file(kProgram, program);
    const std::string setOption = (fs::path(TORBELLE_BINARY_DIR) / "bin" / "torbelle-config").string() + " set " +
                                  program.string() + " 11=4 >/dev/null";
    ASSERT_EQ(std::system(setOption.c_str()), 0);   // the platform library, which this machine lacks
    GameProcess::Options library = options(unattachable, {"-port=1"});
    library.program = program;

    const fs::path forced = folder("forced", false);
    writeFile(forced / "User.ini", "[PlatformCommunicationProtocols]=[itbox]\n");

    struct Case {
        GameProcess::Options run;
        fs::path folder;
        const char* line;
    };
    const Case cases[] = {
        {library, unattachable, "[ CEng ] Failed to attach to a platform\n"},
        {options(forced, {"-port=1"}), forced, "[ CEng ] Failed to attach to a platform forced by user key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GameProcess run(c.run);
        expectFailedStart(run, 13, "the platform attach failed", c.folder / "live" / "output" / "error.txt");
        const std::string log = readFile(c.folder / "live" / "output" / "error.txt");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(c.folder / "live" / "output" / "executing"));
    }
}

TEST_F(TorbelleProgramTest, WithoutGraphicsTheRunTearsDownAndCountsNoLaunch)
{
    const fs::path working = folder("nodisplay");
    GameProcess::Options run = options(working, {"-port=1"});
    run.withDisplay = false;
    GameProcess game(run);
    const fs::path vars = working / "live";
    expectFailedStart(game, 10, "no display: DISPLAY is not set", vars / "output" / "error.txt");
    EXPECT_NE(readFile(vars / "output" / "error.txt").find("[ GEng ] Failed to create game environment!"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(vars / "output" / "executing"));
    EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Launches"), 0);
    EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Exits"), 0);
}

TEST_F(TorbelleProgramTest, AMissingOrDamagedPackageEndsTheRunCleanly)
{
    const fs::path missing = folder("missing", false);
    const fs::path damaged = folder("damaged", false);
    writeFile(damaged / "data2.vmz", std::string(4096, '\x5a'));
    for (const fs::path& working : {missing, damaged}) {
        SCOPED_TRACE(working.filename().string());
        GameProcess::Options run = options(working, {"-port=1"});
        run.program = working / "torbelle";   // no package beside it either
        fs::copy_file(kProgram, run.program);
        GameProcess game(run);
        const fs::path vars = working / "live";
        expectFailedStart(game, 12, "the media package " + (working / "data2.vmz").string() + " could not be read",
                          vars / "output" / "error.txt");
        const std::string log = readFile(vars / "output" / "error.txt");
        EXPECT_NE(log.find("[ InitialiseGameScene ] Unable to load game media library"), std::string::npos) << log;
        EXPECT_NE(log.find("[ Game ] Ln1105,Failed to load media"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(vars / "output" / "executing"));
        EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Launches"), 1);
        EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Exits"), 1);
        EXPECT_EQ(fs::file_size(vars / "Save.dat"), kGameSaveBytes);
    }
}

TEST_F(TorbelleProgramTest, ABadLoosePictureIsALoggedLoadFailureThatEndsTheStartBeforeAnyStake)
{
    // Loose files override the package's members: a TGA header claiming 65535 x 65535 pixels,
    // and a PNG cut off inside its header.
    const fs::path working = folder("bad-pictures");
    std::string tga(18, '\0');
    tga[2] = 2;                       // uncompressed true colour
    tga[12] = tga[13] = tga[14] = tga[15] = '\xff';
    tga[16] = 32;
    writeFile(working / "POP.tga", tga + std::string(64, '\x7f'));
    writeFile(working / "Top_glass_1.tga", std::string("\x89PNG\r\n\x1a\n", 8));   // no TGA at all
    GameProcess game(options(working, {"-port=1"}));
    const std::optional<int> status = game.waitExit(30000);
    ASSERT_TRUE(status.has_value()) << game.output();
    EXPECT_LT(*status, 128) << "ended, not killed by a signal: " << game.output();
    const fs::path vars = working / "live";
    const std::string log = readFile(vars / "output" / "error.txt");
    EXPECT_NE(log.find("POP.tga refused: it claims more pixels than any picture of the game"), std::string::npos) << log;
    EXPECT_NE(log.find("[ InitialiseGameScene ] Missing media objects: TorbelleGlass#1 (Top_glass_1.tga), "), std::string::npos) << log;
    EXPECT_NE(log.find("Glass#PopPanel (POP.tga)"), std::string::npos) << log;
    EXPECT_NE(log.find("[ Game ] Ln1105,Failed to load media"), std::string::npos) << log;
    EXPECT_EQ(meterIn(vars / "Journal.dat", "Total Game Plays"), 0) << "no stake was taken";
}

TEST_F(TorbelleProgramTest, AShellThatNeverAnswersOrTalksNonsenseIsRefusedWithNothingLost)
{
    LoopbackPeer silent;
    LoopbackPeer nonsense;
    const fs::path quiet = folder("silent", false);
    const fs::path garbled = folder("nonsense", false);
    leaveStoredState(quiet / "variable");
    leaveStoredState(garbled / "variable");
    const std::string quietBefore = storedBytes(quiet / "variable");
    const std::string garbledBefore = storedBytes(garbled / "variable");
    // Two machines at once: each has its own registration.
    GameProcess::Options toNonsenseRun = options(garbled, {"-port=" + std::to_string(nonsense.port())});
    toNonsenseRun.config = garbled / "config";
    GameProcess toSilent(options(quiet, {"-port=" + std::to_string(silent.port())}));
    GameProcess toNonsense(toNonsenseRun);
    ASSERT_TRUE(nonsense.waitFor("ini?ver=1.2&appId=Quillpot.B4", 10000));
    nonsense.sendRaw(std::string("\x02\x02/junk\x03zz\x02" "12345/ini?rtp=3&sap=1:1&varsRoot=/\x03", 45));

    expectFailedStart(toSilent, 14, "the shell's handshake failed", quiet / "variable" / "output" / "error.txt");
    expectFailedStart(toNonsense, 14, "the shell's handshake failed", garbled / "variable" / "output" / "error.txt");
    EXPECT_TRUE(silent.waitFor("ini?ver=1.2&appId=Quillpot.B4"));
    for (const fs::path& working : {quiet, garbled}) {
        SCOPED_TRACE(working.filename().string());
        const fs::path vars = working / "variable";
        EXPECT_NE(readFile(vars / "output" / "error.txt").find("[ CStart ] Ln206,Failed to discover who I am"),
                  std::string::npos);
        EXPECT_EQ(storedBytes(vars), working == quiet ? quietBefore : garbledBefore) << "every stored file as it was";
    }
}

TEST_F(TorbelleProgramTest, AnUnwritableVariablesFolderIsReportedAndLeftIntact)
{
    const fs::path working = folder("readonly", false);
    const fs::path vars = working / "live";
    leaveStoredState(vars);
    fs::create_directories(vars / "output");
    const std::string before = storedBytes(vars);
    fs::permissions(working, fs::perms::all);
    fs::permissions(m_root / "config", fs::perms::all);
    fs::permissions(vars / "output", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(vars, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const fs::path program = working / "torbelle";   // where the other user may run it
    fs::copy_file(kProgram, program);
    GameProcess::Options run = options(working, {"-port=1"});
    run.program = program;
    run.withDisplay = false;   // the display belongs to this user
    run.asNobody = true;
    GameProcess game(run);
    ASSERT_EQ(game.waitExit(20000), 10) << game.output();
    const std::string output = game.output();
    EXPECT_NE(output.find("[ CEng ] Cannot write the run flag file"), std::string::npos) << output;
    EXPECT_NE(output.find("Journal"), std::string::npos) << "the journal's failed save is reported: " << output;
    EXPECT_EQ(storedBytes(vars), before);
    EXPECT_FALSE(fs::exists(vars / "output" / "executing"));
}

TEST_F(TorbelleProgramTest, ABadCommandLineOrNoSoundOutputSaysWhatToDo)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {{"-port=70000"}, 2, "torbelle: -port=70000: the game takes -port=N with N a whole number from 1 to 65535"},
        {{"-port"}, 2, "torbelle: -port needs its value"},
        {{"--port", "7000"}, 2, "(one dash, the value after \"=\")"},
        {{"-data=/no/such/folder"}, 2, "-data=DIR with DIR an existing folder"},
    };
    const fs::path working = folder("arguments");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        GameProcess game(options(working, c.arguments));
        ASSERT_EQ(game.waitExit(10000), c.status) << game.output();
        const std::string errors = game.errors();
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    EXPECT_FALSE(fs::exists(working / "variable")) << "a bad command line starts nothing";

    GameProcess::Options silent = options(working, {"-port=1"});
    silent.soundDrivers = "no-such-driver";
    GameProcess game(silent);
    expectFailedStart(game, 11, "run it with ALSOFT_DRIVERS=null", working / "live" / "output" / "error.txt");
}

TEST_F(TorbelleProgramTest, TwoCopiesLaunchedTogetherNeverBothRun)
{
    const fs::path vars = m_root / "vars";
    cabinettest::CabinetProcess cabinet({"--vars", vars.string()});
    const std::string port = "-port=" + std::to_string(cabinet.port());
    const fs::path one = folder("one");
    const fs::path other = folder("other");
    GameProcess first(options(one, {port}));
    GameProcess second(options(other, {port}));
    std::optional<int> firstEnd, secondEnd;
    ASSERT_TRUE(eventually([&] {
        firstEnd = first.waitExit(1);
        secondEnd = second.waitExit(1);
        return firstEnd || secondEnd;
    }, 30000)) << "one of them is refused: " << first.output() << second.output();
    GameProcess& refused = firstEnd ? first : second;
    GameProcess& running = firstEnd ? second : first;
    const fs::path refusedFolder = firstEnd ? one : other;
    expectFailedStart(refused, 15, "another copy of the game is running",
                      refusedFolder / "variable" / "output" / "error.txt");
    ASSERT_TRUE(eventually([&] { return registeredWindow().find("hWnd") != std::string::npos; }, 60000))
        << running.output();
    EXPECT_TRUE(running.isRunning());
    EXPECT_EQ(cabinet.ask("term"), "{\"ok\": true}");
    ASSERT_EQ(running.waitExit(30000), 0) << running.output();
    EXPECT_EQ(meterIn(vars / "Journal.dat", "Game Launches"), 1);
    EXPECT_EQ(registeredWindow().find("hWnd"), std::string::npos);
}

TEST_F(TorbelleProgramTest, TheInstalledGameFindsItsPackageFromAnyFolder)
{
    const fs::path prefix = m_root / "prefix";
    const std::string install = "cmake --install '" + std::string(TORBELLE_BINARY_DIR) + "' --prefix '" +
                                prefix.string() + "' >'" + (m_root / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << readFile(m_root / "install.log");
    for (const char* installed : {"bin/torbelle", "bin/torbelle-cabinet", "bin/torbelle-meters", "share/torbelle/data2.vmz"})
        EXPECT_TRUE(fs::exists(prefix / installed)) << installed;

    struct Case {
        const char* name;
        fs::path program;
        std::vector<std::string> arguments;
        int status;
    };
    const fs::path elsewhere = folder("elsewhere", false);
    const fs::path data = folder("data");   // a folder of its own that holds the package
    const fs::path empty = folder("empty", false);
    const fs::path installed = prefix / "bin" / "torbelle";
    const Case cases[] = {
        {"the installed package", installed, {"-port=1", "-frames=40"}, 0},
        {"the package -data names", installed, {"-port=1", "-frames=40", "-data=" + data.string()}, 0},
        {"a -data folder without it", installed, {"-port=1", "-data=" + empty.string()}, 12},
        {"the built program's package", kProgram, {"-port=1", "-frames=40"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameProcess::Options run = options(elsewhere, c.arguments);
        run.program = c.program;
        GameProcess game(run);
        ASSERT_EQ(game.waitExit(60000), c.status) << game.output();
        const fs::path vars = elsewhere / "live";
        EXPECT_EQ(readFile(vars / "output" / "error.txt").find("Failed to load media") == std::string::npos,
                  c.status == 0)
            << readFile(vars / "output" / "error.txt");
        fs::remove_all(vars);
    }
    GameProcess::Options ofInstall;
    ofInstall.arguments = { "--version" };
    ofInstall.folder = elsewhere;
    ofInstall.program = prefix / "bin" / "torbelle";
    GameProcess version(ofInstall);
    ASSERT_EQ(version.waitExit(10000), 0);
    EXPECT_TRUE(std::regex_match(version.output(), std::regex("torbelle [0-9]+\\.[0-9]+(\\.[0-9]+)*\n"))) << version.output();
}
