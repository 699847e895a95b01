// What the whole game costs a cabinet that runs it all day: the game with its real scene in
// this process, paced at its own frame rate, and the kernel's count of the whole process over a
// fixed span of attract, of waiting in Idle with credit, of spinning reels and of a feature
// (Rovi Diraz from its start): CPU in percent of one core and per frame, wake-ups a second
// (context switches of every thread), threads, and the frames a second the pacing gave.
#include "bench/ProcessCost.h"
#include "bench/app/LiveScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using benchscene::LiveScene;

constexpr double kSpanSeconds = 6.0;

LiveScene& pacedScene()
{
    static LiveScene scene(true);
    return scene;
}

/// The span's figures: frames run while keep() holds, for at most kSpanSeconds in all; ready()
/// brings the play back to where the span is measured when keep() stops holding.
void measureSpan(benchmark::State& state, const std::function<bool()>& ready, const std::function<bool()>& keep)
{
    LiveScene& scene = pacedScene();
    if (!scene.isOpen()) {
        state.SkipWithError("the scene could not be built (needs xvfb-run and the built package)");
        return;
    }
    for (auto _ : state) {
        double seconds = 0.0, cpu = 0.0;
        long switches = 0, frames = 0;
        int threads = 0;
        while (seconds < kSpanSeconds) {
            if (!ready()) {
                state.SkipWithError("the play never reached the span's state");
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            const double cpuBefore = benchcost::processCpuSeconds();
            const long switchesBefore = benchcost::contextSwitches();
            while (keep() && seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kSpanSeconds) {
                scene.cycle->runFrame();
                ++frames;
            }
            cpu += benchcost::processCpuSeconds() - cpuBefore;
            switches += benchcost::contextSwitches() - switchesBefore;
            threads = benchcost::threadCount();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = cpu / seconds * 100.0;
        state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu * 1000.0 / static_cast<double>(frames) : 0.0;
        state.counters["wakeups_per_second"] = static_cast<double>(switches) / seconds;
        state.counters["threads"] = threads;
        state.counters["frames_per_second"] = static_cast<double>(frames) / seconds;
    }
}

void BM_CabinetAttract(benchmark::State& state)
{
    LiveScene& scene = pacedScene();
    measureSpan(
        state, [&] { return scene.isOpen() && scene.cycle->half() == MainCycle::Half::Attract; },
        [&] { return scene.cycle->half() == MainCycle::Half::Attract; });
}
BENCHMARK(BM_CabinetAttract)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_CabinetIdle(benchmark::State& state)
{
    LiveScene& scene = pacedScene();
    measureSpan(state, [&] { return scene.toIdle(); }, [&] { return scene.inState(PlayState::Idle); });
}
BENCHMARK(BM_CabinetIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Only frames with the reels turning count; the frames between spins run outside the span.
void BM_CabinetSpin(benchmark::State& state)
{
    LiveScene& scene = pacedScene();
    measureSpan(state, [&] { return scene.toSpinning(); }, [&] { return scene.isSpinning(); });
}
BENCHMARK(BM_CabinetSpin)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_CabinetFeature(benchmark::State& state)
{
    LiveScene& scene = pacedScene();
    constexpr int kPrize = 2000;
    measureSpan(
        state,
        [&] { return scene.inState(PlayState::LootShoot) || scene.toFeature(FeatureKind::RoviDiraz, kPrize, PlayState::LootShoot); },
        [&] { return scene.inState(PlayState::LootShoot); });
}
BENCHMARK(BM_CabinetFeature)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
