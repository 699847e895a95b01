// The game's speed figures: the time from the process's start to its first drawn frame of the
// real scene (package index, keys and every object read from cold), and the main-thread CPU
// time of one steady frame of that scene, unpaced, at 1024 x 1536: in attract, waiting in Idle
// and while the reels spin.
#include "app/start/GameMain.h"
#include "app/scene/GameScene.h"
#include "app/start/GameStart.h"
#include "app/cycle/MainCycle.h"
#include "app/play/PlayMachine.h"
#include "audio/AudioDevice.h"
#include "engine/CEngine.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"
#include "media/CMediaLibrary.h"
#include "media/PackageSettings.h"
#include "settings/CUserOptions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kPackage = fs::path(TORBELLE_BINARY_DIR) / "game" / "data2.vmz";

fs::path scratchFolder(const char* name)
{
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!fs::exists(folder / "data2.vmz"))
        fs::create_symlink(kPackage, folder / "data2.vmz");
    return folder;
}

/// Runs torbelle -frames=1 against its built-in responder; the seconds from fork to the line it
/// prints on its first frame, or a negative number when it never drew one.
double secondsToFirstFrame(const fs::path& folder)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("TORBELLE_RESPONDER_PROFILE", "./", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        const std::string program = std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle";
        ::execl(program.c_str(), program.c_str(), "-port=1", "-frames=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    double seconds = -1;
    while (seconds < 0) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 60000) <= 0)
            break;
        char chunk[256];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        seen.append(chunk, static_cast<std::size_t>(n));
        if (seen.find("first frame") != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return seconds;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state)
{
    if (!CX11Window::isDisplayAvailable() || !fs::exists(kPackage)) {
        state.SkipWithError("needs an X display (xvfb-run) and the built package");
        return;
    }
    const fs::path folder = scratchFolder("torbelle-start-bench");
    for (auto _ : state) {
        const double seconds = secondsToFirstFrame(folder);
        if (seconds < 0) {
            state.SkipWithError("the game drew no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// The game in this process: its start against the built-in responder, the cabinet's window,
/// the whole scene and a main cycle in attract. The responder's free play gives it credit.
struct LiveScene {
    std::unique_ptr<GameContext> game;
    std::unique_ptr<MainCycle> cycle;
    fs::path folder;   // the game's working folder, removed with the scene

    LiveScene()
    {
        if (!CX11Window::isDisplayAvailable() || !fs::exists(kPackage))
            return;
        folder = scratchFolder("torbelle-frame-bench");
        fs::current_path(folder);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("TORBELLE_RESPONDER_PROFILE", (folder.string() + "/").c_str(), 1);
        GameStartParameters start;
        start.shell.port = 1;
        game = gameStart(start).game;
        if (!game)
            return;
        CUserOptions::get().load();
        static const IntRect kWindow{0, 0, kGameFrameWidth, kGameFrameHeight};
        GraphicsStartRecord record = gameStartRecord(&kWindow);
        if (!startGameGraphics(record))
            return;
        setGamePackage();
        if (!InitialiseGameScene(*game))
            return;
        CVideoDevice::get().setPacing(false);
        cycle = std::make_unique<MainCycle>(*game);
        for (int i = 0; i < 25; ++i)   // past the first frames' texture uploads
            cycle->runFrame();
    }
    ~LiveScene()
    {
        cycle.reset();
        game.reset();
        CMediaLibrary::get().UnloadAll();
        AudioDevice::get().close();
        CVideoDevice::get().Close();
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }

    bool inState(PlayState wanted)
    {
        return cycle->half() == MainCycle::Half::InCredit && cycle->isHalfRunning() &&
               cycle->inCredit().machine().state() == wanted;
    }
    bool isSpinning() { return inState(PlayState::Spinning) && game->reels().isMoving(); }
    /// Frames until done() holds; false after 30 s of real time.
    bool runUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            cycle->runFrame();
        }
        return true;
    }
    /// Free credit when the money is gone, then frames until the play waits in Idle.
    bool toIdle()
    {
        if (game->shell().values().spendable.load() < game->record().selectedStake && game->shell().values().credit.load() == 0)
            game->shell().requestFreePlay();
        return runUntil([this] { return inState(PlayState::Idle); });
    }
    /// From wherever the play stands to reels spinning a losing play, Start pressed from Idle.
    bool toSpinning()
    {
        if (isSpinning())
            return true;
        if (!toIdle())
            return false;
        PlayRecord& record = game->record();
        record.offers = OfferRecords{};
        record.spin.holdsEnabled = false;
        record.spin.held = {};
        game->shell().inputLine(7, 1);   // a latched press of Start
        return runUntil([this] { return isSpinning() || inState(PlayState::EndOfPlay); }) && isSpinning();
    }
};

LiveScene& liveScene()
{
    static LiveScene scene;
    return scene;
}

/// One frame's main-thread CPU, as the iteration's time.
void measureFrame(benchmark::State& state, LiveScene& scene)
{
    const double before = threadCpuSeconds();
    scene.cycle->runFrame();
    state.SetIterationTime(threadCpuSeconds() - before);
}

void BM_SceneFrameInAttract(benchmark::State& state)
{
    LiveScene& scene = liveScene();
    if (!scene.cycle) {
        state.SkipWithError("the scene could not be built (needs xvfb-run and the built package)");
        return;
    }
    for (auto _ : state)
        measureFrame(state, scene);
    state.counters["nodes drawn"] = CVideoDevice::get().getDrawnNodeCount();
}
BENCHMARK(BM_SceneFrameInAttract)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_SceneFrameInIdle(benchmark::State& state)
{
    LiveScene& scene = liveScene();
    if (!scene.cycle || !scene.toIdle()) {
        state.SkipWithError("the play never waited in Idle (needs xvfb-run and the built package)");
        return;
    }
    for (auto _ : state) {
        if (!scene.inState(PlayState::Idle) && !scene.toIdle()) {
            state.SkipWithError("the play left Idle");
            break;
        }
        measureFrame(state, scene);
    }
    state.counters["nodes drawn"] = CVideoDevice::get().getDrawnNodeCount();
}
BENCHMARK(BM_SceneFrameInIdle)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

// Only frames with the reels turning are timed; the frames between spins (the stop, the end of
// the play, Idle and Start) run untimed.
void BM_SceneFrameWhileSpinning(benchmark::State& state)
{
    LiveScene& scene = liveScene();
    if (!scene.cycle) {
        state.SkipWithError("the scene could not be built (needs xvfb-run and the built package)");
        return;
    }
    for (auto _ : state) {
        if (!scene.toSpinning()) {
            state.SkipWithError("the reels never spun");
            break;
        }
        measureFrame(state, scene);
    }
    state.counters["nodes drawn"] = CVideoDevice::get().getDrawnNodeCount();
}
BENCHMARK(BM_SceneFrameWhileSpinning)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace
