// What the whole process costs the machine, as the kernel counts it: CPU time of all its threads,
// their context switches (each a wake-up or a preemption) and how many threads it has.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchcost {

/// CPU seconds of every thread of this process, living and ended.
inline double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// CPU seconds of the calling thread.
inline double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Voluntary and involuntary context switches of the living threads of this process.
inline long contextSwitches()
{
    long total = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream status(task.path() / "status");
        std::string key;
        long value = 0;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                total += value;
            }
        }
    }
    return total;
}

/// Threads of this process now.
inline int threadCount()
{
    int count = 0;
    std::error_code ignored;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ignored); it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

/// The whole process's CPU over a benchmark's loop, reported per iteration as "process_cpu_ms"
/// beside the benchmark's own figure (the main thread's): the rasteriser's and every other
/// thread's work of a frame shows there.
class ProcessCpuPerIteration {
public:
    ProcessCpuPerIteration() : m_startSeconds(processCpuSeconds()) {}
    void report(benchmark::State& state) const
    {
        const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
        state.counters["process_cpu_ms"] = (processCpuSeconds() - m_startSeconds) * 1000.0 / iterations;
    }

private:
    double m_startSeconds;
};

} // namespace benchcost
