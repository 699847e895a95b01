// One whole simulated play: offers, decision, evaluation, awards and journal counts.
#include "engine/CClock.h"
#include "rules/CPlaySimulator.h"

#include <benchmark/benchmark.h>

namespace {

void simulatedPlay(benchmark::State& state)
{
    CClock::setManual(true);   // as the simulator runs: no timer ever waits
    SimulatorOptions options;
    options.stake = static_cast<int>(state.range(0));
    CPlaySimulator machine(options);
    for (int i = 0; i < 20000; ++i)   // past the first cycle's start, with carries in play
        machine.playOne();
    std::int64_t paid = 0;
    for (auto _ : state)
        paid += machine.playOne().value;
    benchmark::DoNotOptimize(paid);
    state.SetItemsProcessed(state.iterations());
    state.counters["plays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    CClock::setManual(false);
}
BENCHMARK(simulatedPlay)->Arg(50)->Arg(200);

void evaluateLineOfCodes(benchmark::State& state)
{
    ReelCodes codes{ 1, 1, 2 };
    int total = 0;
    for (auto _ : state) {
        WinInfo info;
        codes[2] = (codes[2] % 10) + 1;
        total += evaluateCodes(50, codes, &info) ? info.value : 0;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(evaluateLineOfCodes);

} // namespace
