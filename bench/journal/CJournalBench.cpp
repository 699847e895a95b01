// The cost of one meter count by name, as the game and the payout simulator make them.
#include "journal/CJournal.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A total late in the list: the name walk would pass 40 elements before it.
void BM_CountTotal(benchmark::State& state)
{
    CJournal journal;
    for (auto _ : state)
        benchmark::DoNotOptimize(journal.count("Invalid GameWin"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountTotal);

// A sub-entry among the ten levels, the commonest count of a play.
void BM_CountEntry(benchmark::State& state)
{
    CJournal journal;
    const char* const levels[] = { "Level0", "Level1", "Level2", "Level3", "Level4",
                                   "Level5", "Level6", "Level7", "Level8", "Level9" };
    for (const char* level : levels)
        journal.count("Game Plays", level);
    for (auto _ : state)
        benchmark::DoNotOptimize(journal.count("Game Plays", "Level9"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountEntry);

// A name in a buffer of its own, so the pointer seen is new to the journal each time.
void BM_CountTotalFreshName(benchmark::State& state)
{
    CJournal journal;
    std::string names[64];
    for (std::string& name : names)
        name = "Invalid GameWin";
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(journal.count(names[next].c_str()));
        next = (next + 1) % 64;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountTotalFreshName);

// One play's worth of counts, as the payout control makes them.
void BM_PlayCounts(benchmark::State& state)
{
    CJournal journal;
    for (auto _ : state) {
        journal.count("Total Game Plays");
        journal.count("Game Plays", "Level3");
        journal.add("CashIn", 50);
        journal.count("Losing Game");
        journal.count("ReelWin-Straight[Offer]", "Melon");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayCounts);

} // namespace
