// The built torbelle program, run as a process under the test's X display: a whole run against
// the cabinet simulator ended by "term", a second launch meanwhile, and each way a start can
// fail or meet bad input, with its log line and every stored file intact.
#include "journal/CJournal.h"
#include "settings/CSavedVariables.h"
#include "tests/shell/LoopbackPeer.h"
#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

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
        bool withDisplay = true;
        bool asNobody = false;                // a user that cannot write a read-only folder
    };

    explicit GameProcess(Options options)
        : m_log(options.folder / "run.log")
    {
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        const int log = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        if (::chdir(options.folder.c_str()) != 0)
            ::_exit(126);
        ::setenv("XDG_CONFIG_HOME", options.config.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ::setenv("TORBELLE_RESPONDER_PROFILE", "./", 1);   // the built-in responder's folder: "./live"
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
    std::optional<int> waitExit(int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_status && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status;
    }
    bool isRunning() { return ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    std::string output() const { return readFile(m_log); }

private:
    fs::path m_log;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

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
    ASSERT_EQ(second.waitExit(20000), 0);
    EXPECT_NE(readFile(secondFolder / "variable" / "output" / "error.txt")
                  .find("[ CStart ] Ln176,Application currently registered"),
              std::string::npos);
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
        ASSERT_EQ(run.waitExit(20000), 0) << run.output();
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
    ASSERT_EQ(game.waitExit(20000), 0) << game.output();
    const fs::path vars = working / "live";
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
        GameProcess game(options(working, {"-port=1"}));
        ASSERT_EQ(game.waitExit(30000), 0) << game.output();
        const fs::path vars = working / "live";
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
    GameProcess toSilent(options(quiet, {"-port=" + std::to_string(silent.port())}));
    GameProcess toNonsense(options(garbled, {"-port=" + std::to_string(nonsense.port())}));
    ASSERT_TRUE(nonsense.waitFor("ini?ver=1.2&appId=Quillpot.B4", 10000));
    nonsense.sendRaw(std::string("\x02\x02/junk\x03zz\x02" "12345/ini?rtp=3&sap=1:1&varsRoot=/\x03", 45));

    for (GameProcess* game : {&toSilent, &toNonsense})
        ASSERT_EQ(game->waitExit(30000), 0) << game->output();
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
    ASSERT_EQ(game.waitExit(20000), 0) << game.output();
    const std::string output = game.output();
    EXPECT_NE(output.find("[ CEng ] Cannot write the run flag file"), std::string::npos) << output;
    EXPECT_NE(output.find("Journal"), std::string::npos) << "the journal's failed save is reported: " << output;
    EXPECT_EQ(storedBytes(vars), before);
    EXPECT_FALSE(fs::exists(vars / "output" / "executing"));
}
