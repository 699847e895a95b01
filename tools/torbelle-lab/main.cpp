// torbelle-lab: plays the real game (its play machine, states, features, gamble and settlement)
// headless on the manual clock against an in-process shell, and reports what it pays.
#include "LabArguments.h"
#include "LabMedia.h"
#include "LabPlot.h"
#include "LabReport.h"
#include "LabRun.h"

#include "engine/CEngine.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFaultStatus = 3;
constexpr int kFailureStatus = 1;

std::string defaultPackage()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path().parent_path() / "game" / "data2.vmz";
    return !error && fs::exists(beside) ? beside.string() : "data2.vmz";
}

// A private folder for the game's variables, the trace parts and the jobs' reports.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/torbelle-lab-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

struct SessionRange {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

/// The sessions of part K of N, or all of them for the whole run.
SessionRange sessionsToPlay(const LabArguments& a)
{
    const std::int64_t sessions = a.setup.sessionCount();
    if (a.shardCount == 0)
        return { 0, sessions };
    return { sessions * (a.shardPart - 1) / a.shardCount, sessions * a.shardPart / a.shardCount };
}

LabReport playRange(const LabArguments& o, SessionRange range, const RunOutputs& outputs,
                    std::atomic<std::int64_t>* progress)
{
    LabReport report(o.setup);
    for (std::int64_t s = range.first; s < range.end; ++s)
        report.addSession(playSession(o.setup, o.strategy, s, outputs, progress));
    return report;
}

void drawProgress(std::int64_t done, std::int64_t total, double seconds)
{
    constexpr int kBarWidth = 40;
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * kBarWidth);
    std::fprintf(stderr, "\r[%.*s%*s] %5.1f %% %" PRId64 "/%" PRId64 " plays, %.0f a second ", filled,
                 "########################################", kBarWidth - filled, "", 100.0 * share, done, total,
                 seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
}

// The jobs are processes, each playing a contiguous part of the sessions into a report file;
// their plays counted in shared memory for the progress bar.
std::optional<LabReport> playInJobs(const LabArguments& o, SessionRange range,
                                    const RunOutputs& outputs, const std::string& scratch)
{
    const std::int64_t sessions = range.end - range.first;
    const int jobs = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(o.jobs, sessions)));
    auto* counters = static_cast<std::atomic<std::int64_t>*>(
        ::mmap(nullptr, sizeof(std::atomic<std::int64_t>) * jobs, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (counters == MAP_FAILED) {
        std::fprintf(stderr, "torbelle-lab: cannot share the progress counters\n");
        return std::nullopt;
    }
    for (int j = 0; j < jobs; ++j)
        new (&counters[j]) std::atomic<std::int64_t>(0);
    std::int64_t total = 0;
    for (std::int64_t s = range.first; s < range.end; ++s)
        total += o.setup.playsOfSession(s);

    std::vector<pid_t> children;
    for (int j = 0; j < jobs; ++j) {
        const SessionRange part{ range.first + sessions * j / jobs, range.first + sessions * (j + 1) / jobs };
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const LabReport report = playRange(o, part, outputs, &counters[j]);
            std::ofstream out(scratch + "/part-" + std::to_string(j) + ".json");
            out << jsonDocument(report.toJson());
            ::_exit(out ? 0 : kFailureStatus);
        }
        children.push_back(pid);
    }
    const bool bar = ::isatty(STDERR_FILENO) != 0;
    const auto started = std::chrono::steady_clock::now();
    std::size_t running = children.size();
    bool failed = false;
    while (running > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0) {
            --running;
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            continue;
        }
        if (bar) {
            std::int64_t done = 0;
            for (int j = 0; j < jobs; ++j)
                done += counters[j].load(std::memory_order_relaxed);
            drawProgress(done, total, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (bar)
        std::fprintf(stderr, "\n");
    ::munmap(counters, sizeof(std::atomic<std::int64_t>) * jobs);
    if (failed) {
        std::fprintf(stderr, "torbelle-lab: a job failed\n");
        return std::nullopt;
    }
    LabReport merged(o.setup);
    for (int j = 0; j < jobs; ++j) {
        std::ifstream in(scratch + "/part-" + std::to_string(j) + ".json");
        std::string why;
        const auto part = LabReport::fromJson(Json::parse(in, nullptr, false), why);
        if (!part || !merged.merge(*part, why)) {
            std::fprintf(stderr, "torbelle-lab: a job's report does not read: %s\n", why.c_str());
            return std::nullopt;
        }
    }
    return merged;
}

bool joinTraces(const std::string& target, const std::string& folder, SessionRange range)
{
    std::ofstream out(target, std::ios::binary);
    for (std::int64_t s = range.first; s < range.end; ++s) {
        std::ifstream in(sessionTracePath(folder, s), std::ios::binary);
        out << in.rdbuf();
    }
    if (!out)
        std::fprintf(stderr, "torbelle-lab: cannot write the trace %s\n", target.c_str());
    return static_cast<bool>(out);
}

bool hasFaults(const LabReport& report)
{
    for (const auto& [index, session] : report.sessions())
        if (!session.faults.empty())
            return true;
    return false;
}

int writeReport(const LabReport& report, const LabArguments& o)
{
    const std::string text = o.json ? jsonDocument(report.toJson()) : report.toText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!o.plotFolder.empty() && !plotReport(report, o.plotFolder))
        return kFailureStatus;
    return hasFaults(report) ? kFaultStatus : 0;
}

int play(LabArguments& o)
{
    o.setup.strategy = strategyName(o.strategy);
    o.setup.checkpointPlays = std::max<std::int64_t>(100, (o.setup.plays / 500 + 99) / 100 * 100);
    const SessionRange range = sessionsToPlay(o);
    const std::optional<ClipFrames> clips = measureClipFrames(o.package.empty() ? defaultPackage() : o.package);
    if (!clips)
        return kFailureStatus;
    setHeadlessClipFrames(&*clips);
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "torbelle-lab: cannot make a private folder\n");
        return kFailureStatus;
    }
    CEngine::get().setPlatformVariablesPath(scratch.path + "/vars");
    fs::create_directories(scratch.path + "/vars/output");
    RunOutputs outputs;
    outputs.varsFolder = o.varsFolder;
    if (!o.traceFile.empty()) {
        outputs.traceFolder = scratch.path + "/trace";
        fs::create_directories(outputs.traceFolder);
    }
    const auto started = std::chrono::steady_clock::now();
    const std::optional<LabReport> report = playInJobs(o, range, outputs, scratch.path);
    if (!report)
        return kFailureStatus;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const MoneySums money = report->money();
    std::fprintf(stderr, "torbelle-lab: %" PRId64 " plays in %.1f s: %.0f plays a second, %.0f a second per job\n",
                 money.plays, seconds, static_cast<double>(money.plays) / seconds,
                 static_cast<double>(money.plays) / seconds / std::max(1, o.jobs));
    if (!o.traceFile.empty() && !joinTraces(o.traceFile, outputs.traceFolder, range))
        return kFailureStatus;
    if (o.shardCount > 0)
        o.json = true;   // a shard's report is for merge
    return writeReport(*report, o);
}

std::optional<LabReport> readReport(const std::string& file, std::string& why)
{
    std::ifstream in(file);
    if (!in) {
        why = "cannot be read";
        return std::nullopt;
    }
    const Json json = Json::parse(in, nullptr, false);
    if (json.is_discarded()) {
        why = "not JSON";
        return std::nullopt;
    }
    return LabReport::fromJson(json, why);
}

int merge(LabArguments& o)
{
    std::optional<LabReport> merged;
    for (const std::string& file : o.mergeFiles) {
        std::string why;
        std::optional<LabReport> part = readReport(file, why);
        if (part && !merged) {
            merged = std::move(part);
            continue;
        }
        if (!part || !merged->merge(*part, why)) {
            std::fprintf(stderr, "torbelle-lab: %s: %s\n", file.c_str(), why.c_str());
            return kFailureStatus;
        }
    }
    if (!merged->isComplete())
        std::fprintf(stderr, "torbelle-lab: %zu of %" PRId64 " sessions; the report covers only those\n",
                     merged->sessions().size(), merged->setup().sessionCount());
    return writeReport(*merged, o);
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    std::optional<LabArguments> arguments = parseLabArguments(argc, argv, status);
    if (!arguments)
        return status;
    return arguments->merge ? merge(*arguments) : play(*arguments);
}
