// Building, driving and tearing down the scene-loaded game of the tests.
#include "tests/app/GameHarness.h"

#include "app/scene/GameScene.h"
#include "app/start/CX11WindowSystem.h"
#include "app/start/GameMain.h"
#include "app/start/GameStart.h"
#include "audio/AudioDevice.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "journal/CJournal.h"
#include "media/CMediaLibrary.h"
#include "media/PackageSettings.h"
#include "presentation/SceneLookup.h"
#include "settings/CInstanceRegistry.h"
#include "settings/CUserOptions.h"
#include "tests/tools/CabinetProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace gametest {

namespace {

namespace fs = std::filesystem;

// Runs one whole game against a cabinet simulator process and keeps both for the life of the test
// program. build() starts the cabinet, connects the game to its port, then opens the graphics and
// builds the scene over them; tearDown() takes it all apart at exit, even after a build that
// stopped halfway. Commands go out through ask(), and their effect comes back over the game's own
// link, so the methods that change money or lines poll that link in real time. Game time is
// separate: it stands still until a frame or advanceClock() moves the manual clock.
GameHarness* g_harness = nullptr;
bool g_cabinetWindow = false;   // set before the harness is built

// What the game logged so far, for the reason a build failed.
std::string errorLog(const std::string& varsFolder)
{
    // A log that does not exist yet gives an empty string, so the failure text then ends after its
    // first line.
    std::ifstream file(varsFolder + "/output/error.txt");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

GameHarness& GameHarness::instance()
{
    // The pointer is set whether or not build() succeeded, so a failed build is kept with its
    // reason and not tried again for each test.
    if (!g_harness) {
        g_harness = new GameHarness();
        // Registered after the constructor has returned: static objects first made during the
        // build are then destroyed after this handler runs, so tearDown() can still use them.
        std::atexit(&GameHarness::tearDownAtExit);
    }
    return *g_harness;
}

GameHarness::GameHarness()
{
    m_ready = build();
}

GameHarness::~GameHarness()
{
    tearDown();
}

void GameHarness::tearDownAtExit()
{
    delete g_harness;
    g_harness = nullptr;
}

// Each step that fails sets m_failure and returns at once. The parts made so far stay in their
// members for tearDown() to release.
bool GameHarness::build()
{
    if (!CX11Window::isDisplayAvailable()) {
        m_failure = "No X display: run under xvfb-run (scripts/test does)";
        return false;
    }
    const std::string package = std::string(TORBELLE_BINARY_DIR) + "/game/data2.vmz";
    if (!fs::exists(package)) {
        m_failure = package + " is missing: the default build makes it";
        return false;
    }
    // The process id keeps test programs that run at the same time out of each other's folders.
    m_folder = (fs::temp_directory_path() / ("torbelle-harness-" + std::to_string(::getpid()))).string();
    m_varsFolder = m_folder + "/vars";
    fs::create_directories(m_varsFolder);
    ::setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);   // the instance registration
    ::setenv("XDG_STATE_HOME", (m_folder + "/state").c_str(), 1);
    CClock::setManual(true);
    CEngine::get().setQuit(false);

    // The cabinet must run before the game start, which needs its port.
    m_cabinet = std::make_unique<cabinettest::CabinetProcess>(std::vector<std::string>{"--vars", m_varsFolder});
    m_windows = std::make_unique<CX11WindowSystem>();
    GameStartParameters start;
    start.shell.port = m_cabinet->port();
    start.windows = m_windows.get();
    // Without a reel thread the reels move only when runFrame() ticks them, so their motion
    // follows the frames and not real time.
    start.reelThread = ReelThread::None;
    m_game = gameStart(start).game;
    if (!m_game) {
        m_failure = "The game start failed: " + CEngine::get().getLastErrorLine();
        return false;
    }
    CUserOptions::get().reset();   // an earlier test's device close may have stored its window's place
    CUserOptions::get().load();
    // The game's own record; desk mode draws its 1024 x 1536 frame scaled into the small window.
    static const IntRect kWindow{0, 0, kGameFrameWidth, kGameFrameHeight};
    CVideoDevice::get().setDeskMode(!g_cabinetWindow, kWindowWidth, kWindowHeight);
    GraphicsStartRecord record = gameStartRecord(&kWindow);
    if (!startGameGraphics(record)) {
        m_failure = "The graphics start failed:\n" + errorLog(m_varsFolder);
        return false;
    }
    SetPackageName(package.c_str());
    SetPackagePassword(defaultPackagePassword().c_str());
    if (!InitialiseGameScene(*m_game)) {
        m_failure = "The scene could not be built:\n" + errorLog(m_varsFolder);
        return false;
    }
    m_cycle = std::make_unique<MainCycle>(*m_game);
    return true;
}

void GameHarness::useCabinetWindow()
{
    // build() reads this flag once, so a call after the first instance() changes nothing.
    g_cabinetWindow = true;
}

// The order matters: the cycle was built over the game and goes first, and the cabinet stays up
// until the game's link has closed. After a partial build the pointers still null are simply
// skipped.
void GameHarness::tearDown()
{
    m_cycle.reset();
    m_game.reset();   // the link says "end" to the cabinet
    CMediaLibrary::get().UnloadAll();
    AudioDevice::get().close();
    CVideoDevice::get().Close();
    CVideoDevice::get().setDeskMode(false);
    SetPackageName(nullptr);
    SetPackagePassword(nullptr);
    m_cabinet.reset();
    // Cleared before m_windows is freed below, so the registry keeps no pointer to a dead window
    // system.
    CInstanceRegistry::get().setWindowSystem(nullptr);
    CInstanceRegistry::get().releaseInstance();
    m_windows.reset();
    CClock::setManual(false);
    // The name is still empty when build() stopped at the display or package check. The error code
    // overload keeps a failed removal from throwing out of the exit handler, which would end the
    // program.
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

void GameHarness::runFrame()
{
    // The clock moves first, so the reel tick and the cycle both see this frame's time.
    CClock::advanceMs(kFrameMs);
    m_game->reels().tick();
    m_cycle->runFrame();
}

void GameHarness::runFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        runFrame();
}

bool GameHarness::runUntil(const std::function<bool()>& predicate, float gameSeconds)
{
    // The limit is game time: 2 seconds are 2,000,000 microseconds, or 50 frames of 40 ms, and the
    // predicate is checked once more after the last of them. With 0 seconds it is checked once and
    // no frame runs.
    const std::int64_t end = CClock::nowMicros() + static_cast<std::int64_t>(gameSeconds * 1e6f);
    while (!predicate()) {
        if (CClock::nowMicros() >= end)
            return false;
        runFrame();
    }
    return true;
}

void GameHarness::advanceClock(float seconds)
{
    CClock::advanceMicros(static_cast<std::int64_t>(seconds * 1e6f));
}

void GameHarness::restartCycle()
{
    CEngine::get().setQuit(false);
    // The new cycle is constructed before the assignment destroys the old one, so for a moment
    // both exist over the same game.
    m_cycle = std::make_unique<MainCycle>(*m_game);
}

bool GameHarness::waitUntil(const std::function<bool()>& condition)
{
    // No frame runs while this waits, so the condition must depend on what the link updates by
    // itself; one that needs a game step would time out.
    return cabinettest::eventually(condition, 5000);
}

void GameHarness::press(int line)
{
    ask("press " + std::to_string(line));
    // The cabinet's answer does not prove that the game knows of the press, so the wait is on the
    // link's own view of the line.
    EXPECT_TRUE(waitUntil([&] { return shell().inputLine(line); })) << "line " << line << " never closed";
}

void GameHarness::release(int line)
{
    ask("release " + std::to_string(line));
    EXPECT_TRUE(waitUntil([&] { return !shell().inputLine(line); })) << "line " << line << " never opened";
}

void GameHarness::tap(int line)
{
    press(line);
    // The frame runs while the line is closed, or the game could miss the press. The release is
    // first seen by the next frame the caller runs.
    runFrame();
    release(line);
}

void GameHarness::insertCoin(int pence)
{
    // Read before the coin goes in, or the coin would count twice: with 300 spendable and a coin
    // of 200, the wait is for 500.
    const long expected = wallet().spendable + pence;
    EXPECT_EQ(ask("coin " + std::to_string(pence)), "{\"ok\": true}");
    EXPECT_TRUE(waitUntil([&] { return shell().values().spendable.load() == expected; }))
        << "the link shows " << shell().values().spendable.load() << ", the cabinet " << expected;
}

void GameHarness::collect()
{
    // Read before the command, because the wait ends when the link's spendable amount equals this
    // earlier credit.
    const long left = wallet().credit;
    ask("collect");
    EXPECT_TRUE(waitUntil([&] { return shell().values().spendable.load() == left; }));
}

void GameHarness::refund()
{
    ask("refund");
    EXPECT_TRUE(waitUntil([&] { return shell().values().spendable.load() == 0; }));
}

Wallet GameHarness::wallet()
{
    return apptest::walletOf(ask("wallet"));
}

int GameHarness::cabinetLamp(int line)
{
    const std::string json = ask("lamps");
    const std::size_t open = json.find('[');
    if (open == std::string::npos || line < 0)
        return -1;
    std::size_t at = open + 1;
    for (int i = 0; i < line; ++i) {
        at = json.find(',', at);
        if (at == std::string::npos)
            return -1;
        ++at;
    }
    return std::atoi(json.c_str() + at);
}

std::string GameHarness::ask(const std::string& command)
{
    return m_cabinet->ask(command);
}

CJournal& GameHarness::journal()
{
    return CJournal::get();
}

CNode2D* GameHarness::image(const char* name, int index)
{
    return findImage(name, index);
}

bool GameHarness::isVisible(const char* name, int index)
{
    const CNode2D* node = findImage(name, index);
    return node && node->isShown();
}

bool GameHarness::screenshot(const std::string& path)
{
    CVideoDevice& device = CVideoDevice::get();
    // Capture has to be on while the frame is drawn. That frame is a full one, so each screenshot
    // also moves the game on by 40 ms.
    device.setFrameCapture(true);
    runFrame();
    device.setFrameCapture(false);
    return device.saveScreenshot(path);
}

} // namespace gametest
