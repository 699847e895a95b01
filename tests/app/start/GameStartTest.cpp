// The game start in process, on the manual clock: each refusal with its log line and nothing
// stored touched, the built-in responder when no shell listens, and the identity triple that
// keeps or clears the stored meters.
#include "app/start/GameStart.h"
#include "app/start/CX11WindowSystem.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "settings/CInstanceRegistry.h"
#include "settings/CKeyValueStore.h"
#include "settings/CSavedVariables.h"
#include "tests/shell/LoopbackPeer.h"
#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#undef None   // Xlib's macro would hide ReelThread::None

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A whole "Save.dat" whose identity triple is the given one (the other blocks zero).
std::string saveFileWith(const SavedIdentity& identity)
{
    std::string bytes(kGameSaveBytes - sizeof identity, '\0');
    bytes.append(reinterpret_cast<const char*>(&identity), sizeof identity);
    return bytes;
}

SavedIdentity identityIn(const std::string& saveFile)
{
    SavedIdentity identity;
    if (saveFile.size() == kGameSaveBytes)
        std::memcpy(&identity, saveFile.data() + kGameSaveBytes - sizeof identity, sizeof identity);
    return identity;
}

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("game-start-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_vars);
        ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (m_folder / "state").c_str(), 1);
        CEngine::get().setPlatformVariablesPath(m_vars.string());   // the log's folder until a shell names one
        CEngine::get().setQuit(false);
        CClock::setManual(true);
        CJournal::get() = CJournal();   // a fresh process's meters
        m_start.reelThread = ReelThread::None;
    }
    void TearDown() override
    {
        CClock::setManual(false);
        CEngine::get().setPlatformVariablesPath("");
        CInstanceRegistry::get().setWindowSystem(nullptr);
        CInstanceRegistry::get().releaseInstance();
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(m_folder);
    }
    std::string errorLog() const { return readFile(m_vars / "output" / "error.txt"); }
    /// A journal, settings and saved variables as an earlier run left them.
    void leaveStoredState(const SavedIdentity& identity)
    {
        CJournal earlier;
        earlier.add("Game Launches", 5);
        writeFile(m_vars / "Journal.dat", earlier.encode(1));
        writeFile(m_vars / "Save.dat", saveFileWith(identity));
        CGameSettings settings;
        writeFile(m_vars / "GameSettings.dat", settings.encode());
    }
    std::string storedBytes() const
    {
        return readFile(m_vars / "Journal.dat") + readFile(m_vars / "Save.dat") + readFile(m_vars / "GameSettings.dat");
    }

    fs::path m_folder;
    fs::path m_vars = fs::temp_directory_path() / ("game-start-" + std::to_string(::getpid())) / "vars";
    GameStartParameters m_start;
};

} // namespace

TEST_F(GameStartTest, RefusalsLogTheirLineAndTouchNothingStored)
{
    leaveStoredState({85.0f, 50, 7000});
    const std::string before = storedBytes();
    m_start.replyWaitMs = 500;   // shells that never answer: half a second of real time is enough to tell

    m_start.createLink = [](int, int, int, const std::string&, int) { return std::unique_ptr<ShellLink>(); };
    GameStartResult refused = gameStart(m_start);
    EXPECT_EQ(refused.game, nullptr);
    EXPECT_EQ(refused.refusal, RunEnd::NoShell);
    EXPECT_NE(errorLog().find("[ CStart ] Ln185,Failed to find out what I am"), std::string::npos);
    m_start.createLink = &ShellLink::create;

    {   // A shell that takes the connection and never answers.
        LoopbackPeer silent;
        m_start.shell.port = silent.port();
        refused = gameStart(m_start);
        EXPECT_EQ(refused.game, nullptr);
        EXPECT_EQ(refused.refusal, RunEnd::NoShell);
        EXPECT_TRUE(silent.waitFor("ini?ver=1.2&appId=Quillpot.B4"));
        EXPECT_NE(errorLog().find("[ CStart ] Ln206,Failed to discover who I am"), std::string::npos);
    }
    {   // A shell that answers with nonsense, and with a reply to some other request.
        LoopbackPeer nonsense;
        std::thread talk([&] {
            if (nonsense.waitFor("ini?"))
                nonsense.sendRaw(std::string("garbage\x03\x02\x02/\x03\x02" "999/ini?rtp=1&sap=1:1\x03\x02x", 29));
        });
        m_start.shell.port = nonsense.port();
        fs::remove(m_vars / "output" / "error.txt");
        EXPECT_EQ(gameStart(m_start).game, nullptr);
        talk.join();
        EXPECT_NE(errorLog().find("Ln206,Failed to discover who I am"), std::string::npos);
    }
    EXPECT_EQ(storedBytes(), before) << "no meter is wiped for a shell that said nothing";
}

TEST_F(GameStartTest, OnlyTheRecordedLiveInstancesWindowComesForward)
{
    CX11WindowSystem windows;
    if (!windows.isOpen())
        GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
    Display* display = XOpenDisplay(nullptr);
    const Window first = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 200, 64, 64, 0, 0, 0);
    XMapWindow(display, first);
    XSync(display, False);
    auto windowAt = [&](int x, int y) {
        XWindowAttributes attributes{};
        XSync(display, False);
        return XGetWindowAttributes(display, first, &attributes) != 0 && attributes.x == x && attributes.y == y;
    };
    CKeyValueStore store(CKeyValueStore::defaultPath());
    const std::string record = "Software\\Hollowmere\\AWP\\CatC\\Torbelle\\";
    m_start.windows = &windows;

    {   // Another copy that holds the key but whose record names a window and a process of another program.
        auto starting = std::make_unique<CInstanceRegistry>();
        ASSERT_FALSE(starting->checkInstance(kTorbelleInstanceKey));
        store.writeValue(record + "hWnd", std::to_string(first));
        store.writeValue(record + "ProcessId", "1");
        const GameStartResult refused = gameStart(m_start);
        EXPECT_EQ(refused.game, nullptr);
        EXPECT_EQ(refused.refusal, RunEnd::AlreadyRunning);
        EXPECT_TRUE(windowAt(300, 200)) << "another program's window is left where it is";

        // The same record with this process as the instance: its window is brought forward.
        starting->registerInstance(static_cast<WindowHandle>(first), kTorbelleInstanceKey);
        EXPECT_EQ(gameStart(m_start).refusal, RunEnd::AlreadyRunning);
        EXPECT_NE(errorLog().find("[ CStart ] Ln176,Application currently registered"), std::string::npos);
        EXPECT_TRUE(windowAt(0, 0));
        EXPECT_TRUE(store.readValue(record + "hWnd")) << "the first instance keeps its registration";
        XMoveWindow(display, first, 300, 200);
    }   // it crashed: its lock went with it, its record stayed

    std::unique_ptr<GameContext> game = gameStart(m_start).game;
    EXPECT_NE(game, nullptr) << "a record nobody holds no longer refuses, though its window still exists";
    EXPECT_TRUE(windowAt(300, 200));
    EXPECT_FALSE(store.readValue(record + "hWnd")) << "the leftover record is cleared";
    XDestroyWindow(display, first);
    XCloseDisplay(display);
}

TEST_F(GameStartTest, WithNoShellListeningTheBuiltInResponderAnswersAndKeepsItsFilesInTheStateFolder)
{
    ::unsetenv("TORBELLE_RESPONDER_PROFILE");   // the responder's own Windows drive path
    m_start.shell.port = 1;                     // nothing listens on port 1
    const fs::path before = fs::current_path();
    fs::create_directories(m_folder / "work");
    fs::current_path(m_folder / "work");
    std::unique_ptr<GameContext> game = gameStart(m_start).game;
    fs::current_path(before);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->shell().getTransportState(), ShellLink::kResponderTransport);
    EXPECT_GT(game->shell().values().stakes[0].load(), 0) << "the responder's game parameters";
    EXPECT_EQ(game->identity().firstStake, game->shell().values().stakes[0].load());

    const fs::path vars = m_folder / "state" / "torbelle" / "StatisticProfile" / "live";
    EXPECT_EQ(CEngine::get().variablesFolder(), vars.string());
    EXPECT_TRUE(fs::exists(vars / "Save.dat"));
    EXPECT_NE(readFile(vars / "output" / "error.txt")
                  .find("variables folder Z:/projects/[ Hollowmere Ltd ]/AWP/CatC/Torbelle/StatisticProfile/live is kept in " +
                        vars.string()),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(m_folder / "work")) << "no Windows path is made in the working folder";
}

TEST_F(GameStartTest, TheIdentityTripleKeepsOrClearsTheStoredMeters)
{
    struct Case {
        const char* rtp;
        const char* sap;
        bool cleared;
    };
    const Case cases[] = {
        {"85", "50:7000|100:7000", false},
        {"78", "50:7000|100:7000", true},    // another return percentage
        {"85", "100:7000|200:7000", true},   // another first stake
        {"85", "50:5000|100:7000", true},    // another first prize
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rtp) + " " + c.sap);
        leaveStoredState({85.0f, 50, 7000});
        CJournal::get() = CJournal();
        cabinettest::CabinetProcess cabinet({"--vars", m_vars.string(), "--rtp", c.rtp, "--sap", c.sap});
        m_start.shell.port = cabinet.port();
        std::unique_ptr<GameContext> game = gameStart(m_start).game;
        ASSERT_NE(game, nullptr);
        const ShellValues& shell = game->shell().values();
        const SavedIdentity saved = identityIn(readFile(m_vars / "Save.dat"));
        EXPECT_EQ(saved.rtp, shell.returnPercentageReal.load());
        EXPECT_EQ(saved.firstStake, shell.stakes[0].load());
        EXPECT_EQ(saved.firstPrize, shell.prizes[0].load());
        CJournal stored;
        stored.loadFromPath((m_vars / "Journal.dat").string());
        EXPECT_EQ(CJournal::get().value("Game Launches"), c.cleared ? 0 : 5);
        EXPECT_EQ(stored.value("Game Launches"), c.cleared ? 0 : 5);
    }
}

TEST_F(GameStartTest, ADamagedSaveFileIsKeptAsideAndNeverWipesTheMeters)
{
    // What a power cut leaves on some file systems: nothing, part of the file, or zeros.
    struct Case { const char* name; std::string saveFile; };
    const std::string whole = saveFileWith({85.0f, 50, 7000});
    const Case cases[] = {
        { "empty",         "" },
        { "100 bytes",     whole.substr(0, 100) },
        { "220 bytes",     whole.substr(0, 220) },   // everything but the identity triple
        { "232 zeros",     std::string(kGameSaveBytes, '\0') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_vars);
        fs::create_directories(m_vars);
        leaveStoredState({85.0f, 50, 7000});
        writeFile(m_vars / "Save.dat", c.saveFile);
        CJournal::get() = CJournal();
        cabinettest::CabinetProcess cabinet({"--vars", m_vars.string(), "--rtp", "78"});   // another percentage
        m_start.shell.port = cabinet.port();
        std::unique_ptr<GameContext> game = gameStart(m_start).game;
        ASSERT_NE(game, nullptr);
        CJournal stored;
        stored.loadFromPath((m_vars / "Journal.dat").string());
        EXPECT_EQ(CJournal::get().value("Game Launches"), 5) << "the journal keeps its meters";
        EXPECT_EQ(stored.value("Game Launches"), 5);
        EXPECT_TRUE(fs::exists(m_vars / "GameSettings.dat"));
        std::vector<fs::path> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_vars))
            if (entry.path().filename().string().rfind("Save.dat.unread-", 0) == 0)
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u) << "the damaged file is kept aside";
        EXPECT_EQ(readFile(kept[0]), c.saveFile);
        const std::string log = errorLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("Save.dat did not load; kept it as"), std::string::npos) << log;
    }
}

TEST_F(GameStartTest, AShellReplyWithoutItsFirstStakeAndPrizeNeverWipesTheMeters)
{
    leaveStoredState({85.0f, 50, 7000});
    const std::string before = storedBytes();
    LoopbackPeer shell;
    std::thread talk([&] {
        if (shell.waitFor("ini?"))
            shell.sendMessage("1/ini?mId=100&rtp=85&spendable=0&credit=0&bank=0");
    });
    m_start.shell.port = shell.port();
    std::unique_ptr<GameContext> game = gameStart(m_start).game;
    talk.join();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(CJournal::get().value("Game Launches"), 5);
    EXPECT_EQ(storedBytes(), before) << "nothing wiped, and the saved identity is not replaced by 85, 0, 0";
    EXPECT_NE(errorLog().find("lacks its first stake and prize"), std::string::npos);
}
