// The game's speed figures: the time from the process's start to its first drawn frame of the
// real scene (package index, keys and every object read from cold), and the main-thread CPU
// time of one steady frame of that scene, unpaced, at 1024 x 1536, beside the whole process's
// CPU of it (process_cpu_ms): in attract, waiting in Idle and while the reels spin.
#include "bench/ProcessCost.h"
#include "bench/app/LiveScene.h"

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

using benchscene::kBuiltPackage;
using benchscene::scratchFolder;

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
    if (!CX11Window::isDisplayAvailable() || !fs::exists(kBuiltPackage)) {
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


using benchscene::LiveScene;

LiveScene& liveScene()
{
    static LiveScene scene(false);
    return scene;
}

/// One frame's main-thread CPU, as the iteration's time; the whole process's CPU of the frames
/// adds up in processCpuSeconds.
void measureFrame(benchmark::State& state, LiveScene& scene, double& processCpuSeconds)
{
    const double before = benchcost::threadCpuSeconds();
    const double processBefore = benchcost::processCpuSeconds();
    scene.cycle->runFrame();
    processCpuSeconds += benchcost::processCpuSeconds() - processBefore;
    state.SetIterationTime(benchcost::threadCpuSeconds() - before);
}

/// The counters of a frame benchmark: nodes drawn and the whole process's CPU of a frame.
void reportFrames(benchmark::State& state, double processCpuSeconds)
{
    state.counters["nodes drawn"] = CVideoDevice::get().getDrawnNodeCount();
    state.counters["process_cpu_ms"] = state.iterations() > 0 ? processCpuSeconds * 1000.0 / static_cast<double>(state.iterations()) : 0.0;
}

void BM_SceneFrameInAttract(benchmark::State& state)
{
    LiveScene& scene = liveScene();
    if (!scene.cycle) {
        state.SkipWithError("the scene could not be built (needs xvfb-run and the built package)");
        return;
    }
    double processCpu = 0.0;
    for (auto _ : state)
        measureFrame(state, scene, processCpu);
    reportFrames(state, processCpu);
}
BENCHMARK(BM_SceneFrameInAttract)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_SceneFrameInIdle(benchmark::State& state)
{
    LiveScene& scene = liveScene();
    if (!scene.cycle || !scene.toIdle()) {
        state.SkipWithError("the play never waited in Idle (needs xvfb-run and the built package)");
        return;
    }
    double processCpu = 0.0;
    for (auto _ : state) {
        if (!scene.inState(PlayState::Idle) && !scene.toIdle()) {
            state.SkipWithError("the play left Idle");
            break;
        }
        measureFrame(state, scene, processCpu);
    }
    reportFrames(state, processCpu);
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
    double processCpu = 0.0;
    for (auto _ : state) {
        if (!scene.toSpinning()) {
            state.SkipWithError("the reels never spun");
            break;
        }
        measureFrame(state, scene, processCpu);
    }
    reportFrames(state, processCpu);
}
BENCHMARK(BM_SceneFrameWhileSpinning)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace
