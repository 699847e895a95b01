// torbelle-lab: plays the real game (its play machine, states, features, gamble and settlement)
// headless on the manual clock against an in-process shell, and reports what it pays.
#include "LabMedia.h"
#include "LabPlot.h"
#include "LabReport.h"
#include "LabRun.h"

#include "engine/CEngine.h"
#include "journal/CJournal.h"

#include <CLI/CLI.hpp>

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

// Plays a run of sessions and reports on it, or adds shard reports together. main fills one
// LabOptions and hands it to play or merge, and both end in writeReport, which chooses the exit
// status. play settles everything the jobs share (strategy, session range, clip lengths, variables
// path, scratch folder) before playInJobs forks, because a child sees only what was set up before
// its fork. Each job plays its range through playRange, and the parent merges the parts in job
// order. Progress and messages go to stderr, so stdout carries the report alone.
constexpr int kFaultStatus = 3;
// Kept apart from kFaultStatus so that a script can tell a run that could not be done from one
// that was reported in full but has faults in its sessions.
constexpr int kFailureStatus = 1;

// Shown by --help, and the error for an unreadable --strategy sends the user here, so its grammar
// has to keep step with parseStrategy.
const char* kDescription =
    "Plays the real game headless: the play machine with every state, the gamble ladder, the\n"
    "exchange, the features with their repeats and the settlement, on a manual clock that jumps\n"
    "the frames in which nothing can happen, against an in-process shell that keeps strict books.\n"
    "A player plays by the strategy: collect | rung:N (gamble while below rung N, 7 = the jackpot)\n"
    "| chance:P (gamble each turn with probability P), then any of ,exchange ,no-holds ,no-nudges\n"
    ",think:MIN-MAX (seconds before each press, seeded).\n"
    "The run is cut into sessions, each a fresh machine seeded as torbelle-sim seeds its machines,\n"
    "so the report is the same for any --jobs, and --shard K/N parts merge into the whole run's.";

// Filled by both the plain run and the merge subcommand: --json and --plot are registered twice,
// on the same fields.
struct LabOptions {
    RunSetup setup;
    std::string strategyText = "collect";
    int jobs = 1;
    std::string shard;
    bool json = false;
    std::string traceFile;
    std::string plotFolder;
    std::string varsFolder;
    std::string package;
    std::vector<std::string> mergeFiles;
};

// Looks in the folder above the program's own: for /opt/lab/bin/torbelle-lab that is
// /opt/lab/game/data2.vmz. When the link cannot be read or that file is missing, the bare name is
// returned, which resolves against the working directory.
std::string defaultPackage()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path().parent_path() / "game" / "data2.vmz";
    return !error && fs::exists(beside) ? beside.string() : "data2.vmz";
}

// A private folder for the game's variables, the trace parts and the jobs' reports.
struct ScratchFolder {
    // Stays empty when the folder could not be made; play checks this before it uses the path.
    std::string path;
    ScratchFolder()
    {
        const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/torbelle-lab-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer, and path is set only after it succeeds.
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ScratchFolder()
    {
        // The error_code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// Half-open: first is played, end is not, so neighbouring ranges share a boundary and equal values
// mean an empty range.
struct SessionRange {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// Turns K/N into the K-th contiguous part of the sessions. A refused text leaves range untouched.
bool parseShard(const std::string& text, std::int64_t sessions, SessionRange& range)
{
    long long k = 0, n = 0;
    char extra = 0;
    // The extra %c is there to catch trailing text: "2/4x" gives three conversions instead of two
    // and is refused.
    if (std::sscanf(text.c_str(), "%lld/%lld%c", &k, &n, &extra) != 2 || n < 1 || k < 1 || k > n)
        return false;
    // Part K ends where part K+1 begins, so no session is lost or played twice. Ten sessions in 4
    // parts give 0-2, 2-5, 5-7 and 7-10, with the end excluded; with more parts than sessions,
    // some are empty.
    range.first = sessions * (k - 1) / n;
    range.end = sessions * k / n;
    return true;
}

// Passes playSession the session's index in the whole run, not its place in this range, so a
// session keeps its identity whichever job or shard plays it.
LabReport playRange(const LabOptions& o, const Strategy& strategy, SessionRange range, const RunOutputs& outputs,
                    std::atomic<std::int64_t>* progress)
{
    LabReport report(o.setup);
    for (std::int64_t s = range.first; s < range.end; ++s)
        report.addSession(playSession(o.setup, strategy, s, outputs, progress));
    return report;
}

void drawProgress(std::int64_t done, std::int64_t total, double seconds)
{
    constexpr int kBarWidth = 40;
    // A total of zero, as an empty shard has, counts as finished and avoids a division by zero.
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * kBarWidth);
    // The precision prints the first filled marks of the literal, and the width pads an empty
    // string for the rest: 2500 of 10000 plays gives 10 marks, 30 spaces and 25.0 %. The literal
    // must hold at least kBarWidth marks. The carriage return redraws the same line.
    std::fprintf(stderr, "\r[%.*s%*s] %5.1f %% %" PRId64 "/%" PRId64 " plays, %.0f a second ", filled,
                 "########################################", kBarWidth - filled, "", 100.0 * share, done, total,
                 seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
}

// The jobs are processes, each playing a contiguous part of the sessions into a report file;
// their plays counted in shared memory for the progress bar.
std::optional<LabReport> playInJobs(const LabOptions& o, const Strategy& strategy, SessionRange range,
                                    const RunOutputs& outputs, const std::string& scratch)
{
    const std::int64_t sessions = range.end - range.first;
    // No more jobs than sessions, but at least one, so an empty range still goes through a job and
    // the mapping never has zero length.
    const int jobs = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(o.jobs, sessions)));
    // Mapped shared before the fork, so the parent sees the children's counts; ordinary memory
    // would become a separate copy in each child.
    auto* counters = static_cast<std::atomic<std::int64_t>*>(
        ::mmap(nullptr, sizeof(std::atomic<std::int64_t>) * jobs, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (counters == MAP_FAILED) {
        std::fprintf(stderr, "torbelle-lab: cannot share the progress counters\n");
        return std::nullopt;
    }
    // The mapping is raw memory, so each counter is constructed in place before a child can touch
    // it.
    for (int j = 0; j < jobs; ++j)
        new (&counters[j]) std::atomic<std::int64_t>(0);
    std::int64_t total = 0;
    for (std::int64_t s = range.first; s < range.end; ++s)
        total += o.setup.playsOfSession(s);

    std::vector<pid_t> children;
    for (int j = 0; j < jobs; ++j) {
        // The same split as parseShard, offset by the range's start, so the jobs cover a shard
        // without gaps or overlaps.
        const SessionRange part{ range.first + sessions * j / jobs, range.first + sessions * (j + 1) / jobs };
        // Text still in the stdio buffers would be copied into the child by the fork and could
        // then be printed twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const LabReport report = playRange(o, strategy, part, outputs, &counters[j]);
            std::ofstream out(scratch + "/part-" + std::to_string(j) + ".json");
            out << report.toJson().dump();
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
        // Polls instead of blocking, so that the progress bar can move while the jobs play.
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended > 0) {
            --running;
            // A job killed by a signal counts as failed too. The failure is only remembered here:
            // the other jobs are still waited for, and the result is refused after the loop.
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            // Looks for another ended job at once, without the pause below.
            continue;
        }
        if (bar) {
            std::int64_t done = 0;
            // Relaxed loads are enough because the sum is only displayed; no other data is read on
            // the strength of it.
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
        // With exceptions turned off, text that does not parse gives a discarded value instead of
        // throwing.
        const auto part = LabReport::fromJson(nlohmann::json::parse(in, nullptr, false), why);
        if (!part || !merged.merge(*part, why)) {
            std::fprintf(stderr, "torbelle-lab: a job's report does not read: %s\n", why.c_str());
            return std::nullopt;
        }
    }
    return merged;
}

// Appends the per-session files in session order, not in the order the jobs ended, so the joined
// trace does not depend on --jobs.
bool joinTraces(const std::string& target, const std::string& folder, SessionRange range)
{
    std::ofstream out(target, std::ios::binary);
    for (std::int64_t s = range.first; s < range.end; ++s) {
        std::ifstream in(sessionTracePath(folder, s), std::ios::binary);
        // Inserting a stream buffer that yields no characters sets failbit on out, so one missing
        // or empty session trace makes the whole join fail.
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

// The report is printed before the plots are tried, so it survives a plot failure. That failure's
// status is returned before the faults are looked at and so takes precedence over kFaultStatus.
int writeReport(const LabReport& report, const LabOptions& o)
{
    const std::string text = o.json ? report.toJson().dump(2) + "\n" : report.toText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!o.plotFolder.empty() && !plotReport(report, o.plotFolder))
        return kFailureStatus;
    return hasFaults(report) ? kFaultStatus : 0;
}

int play(LabOptions& o)
{
    const std::optional<Strategy> strategy = parseStrategy(o.strategyText);
    if (!strategy) {
        std::fprintf(stderr, "torbelle-lab: --strategy %s does not read (see --help)\n", o.strategyText.c_str());
        return kFailureStatus;
    }
    // Stores the name made from the parsed strategy, not the text as typed.
    o.setup.strategy = strategyName(*strategy);
    // A five-hundredth of the plays, rounded up to a whole hundred and never below 100: 10000
    // plays give 100, 60000 give 200 and 1000000 give 2000. It uses the whole run's plays, so
    // every shard gets the same spacing.
    o.setup.checkpointPlays = std::max<std::int64_t>(100, (o.setup.plays / 500 + 99) / 100 * 100);
    SessionRange range{ 0, o.setup.sessionCount() };
    if (!o.shard.empty() && !parseShard(o.shard, range.end, range)) {
        std::fprintf(stderr, "torbelle-lab: --shard needs K/N with 1 <= K <= N\n");
        return kFailureStatus;
    }
    const std::optional<ClipFrames> clips = measureClipFrames(o.package.empty() ? defaultPackage() : o.package);
    if (!clips)
        return kFailureStatus;
    // Receives the address of a local, which stays alive until play returns and so through all the
    // jobs.
    setHeadlessClipFrames(&*clips);
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "torbelle-lab: cannot make a private folder\n");
        return kFailureStatus;
    }
    // Set before the fork, so the jobs inherit a path inside the scratch folder.
    CEngine::get().setPlatformVariablesPath(scratch.path + "/vars");
    fs::create_directories(scratch.path + "/vars/output");
    RunOutputs outputs;
    outputs.varsFolder = o.varsFolder;
    if (!o.traceFile.empty()) {
        outputs.traceFolder = scratch.path + "/trace";
        fs::create_directories(outputs.traceFolder);
    }
    const auto started = std::chrono::steady_clock::now();
    const std::optional<LabReport> report = playInJobs(o, *strategy, range, outputs, scratch.path);
    if (!report)
        return kFailureStatus;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const MoneySums money = report->money();
    std::fprintf(stderr, "torbelle-lab: %" PRId64 " plays in %.1f s: %.0f plays a second, %.0f a second per job\n",
                 money.plays, seconds, static_cast<double>(money.plays) / seconds,
                 static_cast<double>(money.plays) / seconds / std::max(1, o.jobs));
    if (!o.traceFile.empty() && !joinTraces(o.traceFile, outputs.traceFolder, range))
        return kFailureStatus;
    // merge reads its files back as JSON, so the text form would be of no use there.
    if (!o.shard.empty())
        o.json = true;   // a shard's report is for merge
    return writeReport(*report, o);
}

int merge(LabOptions& o)
{
    std::optional<LabReport> merged;
    for (const std::string& file : o.mergeFiles) {
        std::ifstream in(file);
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        std::string why = json.is_discarded() ? "not JSON" : "";
        std::optional<LabReport> part = json.is_discarded() ? std::nullopt : LabReport::fromJson(json, why);
        // The first report that reads becomes the base for the others. Moving from part leaves the
        // optional engaged, so the check below does not take it for a failure; a refused merge
        // resets it so that the check does.
        if (part && !merged)
            merged = std::move(part);
        else if (part && !merged->merge(*part, why))
            part.reset();
        if (!part && !why.empty()) {
            std::fprintf(stderr, "torbelle-lab: %s: %s\n", file.c_str(), why.c_str());
            return kFailureStatus;
        }
    }
    // Missing shards only bring a warning; the partial report is still written.
    if (!merged->isComplete())
        std::fprintf(stderr, "torbelle-lab: %zu of %" PRId64 " sessions; the report covers only those\n",
                     merged->sessions().size(), merged->setup().sessionCount());
    return writeReport(*merged, o);
}

} // namespace

int main(int argc, char** argv)
{
    LabOptions o;
    // These defaults are set before parsing, so they hold for options that are not given.
    o.setup.plays = 10000;
    o.setup.sessionPlays = 100000;
    CLI::App app{ kDescription, "torbelle-lab" };
    app.set_version_flag("--version", std::string("torbelle-lab ") + CJournal::programVersionText());
    app.add_option("--plays", o.setup.plays, "real plays to play")->check(CLI::Range(std::int64_t{ 1 }, std::int64_t{ 1 } << 50));
    app.add_option("--stake", o.setup.stake, "the stake in pence")->check(CLI::IsMember({ 50, 100, 200 }));
    app.add_option("--rtp", o.setup.returnPercentage, "the shell's return percentage")->check(CLI::Range(0, 100));
    app.add_option("--sap", o.setup.stakesAndPrizes, "the shell's stakes and prizes (default \"50:7000|100:7000\")");
    app.add_option("--seed", o.setup.seed, "the run's seed")->check(CLI::Range(1u, 2147483646u));
    app.add_option("--strategy", o.strategyText, "how the player plays (see above)");
    app.add_option("--session-plays", o.setup.sessionPlays, "plays of each fresh machine")->check(CLI::Range(std::int64_t{ 1 }, std::int64_t{ 1 } << 40));
    app.add_option("--jobs", o.jobs, "processes to play in")->check(CLI::Range(1, 1024));
    app.add_option("--shard", o.shard, "play the K-th of N parts of the sessions and write its report as JSON");
    app.add_flag("--json", o.json, "the report as JSON");
    app.add_option("--trace", o.traceFile, "one JSON line per play into FILE");
    app.add_option("--plot", o.plotFolder, "write return.png and wins.png into DIR");
    app.add_option("--vars", o.varsFolder, "write each session's stored files under DIR/session-K");
    app.add_option("--package", o.package, "the media package whose clips set the features' waits");
    CLI::App* mergeCommand = app.add_subcommand("merge", "add up the reports of shards into the report of the whole run");
    mergeCommand->add_option("FILE", o.mergeFiles, "reports written with --shard")->required()->check(CLI::ExistingFile);
    mergeCommand->add_flag("--json", o.json, "the report as JSON");
    mergeCommand->add_option("--plot", o.plotFolder, "write return.png and wins.png into DIR");
    // Returns from main at once for --help, --version or a usage error, so neither command starts.
    CLI11_PARSE(app, argc, argv);
    return mergeCommand->parsed() ? merge(o) : play(o);
}
