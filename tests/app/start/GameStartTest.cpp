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
        ::unsetenv("XDG_CONFIG_HOME");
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
    EXPECT_EQ(gameStart(m_start), nullptr);
    EXPECT_NE(errorLog().find("[ CStart ] Ln185,Failed to find out what I am"), std::string::npos);
    m_start.createLink = &ShellLink::create;

    {   // A shell that takes the connection and never answers.
        LoopbackPeer silent;
        m_start.shell.port = silent.port();
        EXPECT_EQ(gameStart(m_start), nullptr);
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
        EXPECT_EQ(gameStart(m_start), nullptr);
        talk.join();
        EXPECT_NE(errorLog().find("Ln206,Failed to discover who I am"), std::string::npos);
    }
    EXPECT_EQ(storedBytes(), before) << "no meter is wiped for a shell that said nothing";
}

TEST_F(GameStartTest, ARunningInstanceWithItsWindowRefusesTheSecondLaunchAndComesForward)
{
    CX11WindowSystem windows;
    if (!windows.isOpen())
        GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
    Display* display = XOpenDisplay(nullptr);
    const Window first = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 200, 64, 64, 0, 0, 0);
    XMapWindow(display, first);
    XSync(display, False);
    CInstanceRegistry other;
    other.registerInstance(static_cast<WindowHandle>(first), kTorbelleInstanceKey);

    m_start.windows = &windows;
    EXPECT_EQ(gameStart(m_start), nullptr);
    EXPECT_NE(errorLog().find("[ CStart ] Ln176,Application currently registered"), std::string::npos);
    XWindowAttributes attributes{};
    XSync(display, False);
    ASSERT_NE(XGetWindowAttributes(display, first, &attributes), 0);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_TRUE(CKeyValueStore(CKeyValueStore::defaultPath())
                    .readValue("Software\\Hollowmere\\AWP\\CatC\\Torbelle\\hWnd"))
        << "the first instance keeps its registration";

    XDestroyWindow(display, first);
    XCloseDisplay(display);
    std::unique_ptr<GameContext> game = gameStart(m_start);
    EXPECT_NE(game, nullptr) << "a recorded window that is gone no longer refuses";
}

TEST_F(GameStartTest, WithNoShellListeningTheBuiltInResponderAnswers)
{
    m_start.shell.port = 1;   // nothing listens on port 1
    std::unique_ptr<GameContext> game = gameStart(m_start);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->shell().getTransportState(), ShellLink::kResponderTransport);
    EXPECT_GT(game->shell().values().stakes[0].load(), 0) << "the responder's game parameters";
    EXPECT_EQ(game->identity().firstStake, game->shell().values().stakes[0].load());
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
        std::unique_ptr<GameContext> game = gameStart(m_start);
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
        std::unique_ptr<GameContext> game = gameStart(m_start);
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
    std::unique_ptr<GameContext> game = gameStart(m_start);
    talk.join();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(CJournal::get().value("Game Launches"), 5);
    EXPECT_EQ(storedBytes(), before) << "nothing wiped, and the saved identity is not replaced by 85, 0, 0";
    EXPECT_NE(errorLog().find("lacks its first stake and prize"), std::string::npos);
}
