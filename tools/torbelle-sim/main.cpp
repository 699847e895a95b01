// torbelle-sim: plays the game's rules headless and reports what the machine paid.
#include "SimArguments.h"
#include "SimReport.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "log/ErrorLog.h"
#include "settings/CSavedVariables.h"
#include "tools/common/MachineSeed.h"
#include "tools/common/TemporaryFolder.h"

#include <unistd.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The interrupt flag is read at the same step: a share of 10000 plays looks at it after 4096 and
// 8192 plays, and a share below 4096 runs to its end.
constexpr std::int64_t kProgressStep = 4096;         // plays between updates of the shared counter
constexpr std::int64_t kLongRunPlays = 200000;       // shorter runs finish before a bar would help
// Large blocks keep the machines from queueing for the trace lock at each play. A block may pass
// this size by part of its last line.
constexpr std::size_t kTraceFlushBytes = 1 << 16;
// The shell convention of 128 plus the signal number, here SIGINT's 2; a run ended by SIGTERM
// gives the same status.
constexpr int kExitInterrupted = 130;

/// Set by Ctrl-C or SIGTERM: the machines stop at their next progress update, so that the run
/// ends by itself and its temporary folder is removed.
std::atomic<bool> g_interrupted{false};

// A signal handler may do very little, so it just raises the flag; the message and the clean-up
// are left to main. Relaxed order is enough because the flag guards no other data.
void noteInterrupt(int)
{
    g_interrupted.store(true, std::memory_order_relaxed);
}

/// The trace file, shared by the machines; each hands over whole blocks of lines.
class TraceWriter {
public:
    bool open(const std::string& path)
    {
        m_file = std::fopen(path.c_str(), "w");
        if (!m_file)
            std::fprintf(stderr, "torbelle-sim: cannot write the trace %s: %s\n", path.c_str(), std::strerror(errno));
        return m_file != nullptr;
    }
    bool isOpen() const { return m_file != nullptr; }
    // The file must be open. The lock keeps a block in one piece, so lines of two machines cannot
    // mix within it, but the order of blocks between machines depends on timing. A short write is
    // remembered for close() to report.
    void write(const std::string& block)
    {
        std::lock_guard lock(m_mutex);
        if (std::fwrite(block.data(), 1, block.size(), m_file) != block.size())
            m_failed = true;
    }
    // Takes no lock, so the workers must have ended first. fclose writes out what is still
    // buffered, so a full disk may show up only here. Without an open file there is nothing to
    // lose and the result is true.
    bool close()
    {
        if (!m_file)
            return true;
        const bool ok = std::fclose(m_file) == 0 && !m_failed;
        m_file = nullptr;
        return ok;
    }

private:
    std::FILE* m_file = nullptr;
    std::mutex m_mutex;
    bool m_failed = false;
};

// Runs on a worker thread. The machine, block and line belong to this thread alone; the trace, the
// counter and the interrupt flag are what it shares with others.
void runMachine(CPlaySimulator& machine, std::int64_t plays, int machineIndex, TraceWriter* trace,
                std::atomic<std::int64_t>& progress)
{
    std::string block;
    std::string line;
    std::int64_t sinceUpdate = 0;
    for (std::int64_t i = 0; i < plays; ++i) {
        const SimulatedPlay play = machine.playOne();
        if (trace) {
            formatTraceLine(play, machineIndex, line);
            block += line;
            block += '\n';
            if (block.size() >= kTraceFlushBytes) {
                trace->write(block);
                block.clear();
            }
        }
        // A share of 10000 plays adds 4096 twice here and the remaining 1808 after the loop.
        if (++sinceUpdate == kProgressStep) {
            progress.fetch_add(sinceUpdate, std::memory_order_relaxed);
            sinceUpdate = 0;
            if (g_interrupted.load(std::memory_order_relaxed))
                break;
        }
    }
    // Without this remainder the counter would stay short of the total and main's progress loop
    // would not end. After an interrupt it adds 0, since the count was reset just before the
    // break.
    progress.fetch_add(sinceUpdate, std::memory_order_relaxed);
    if (trace && !block.empty())
        trace->write(block);
}

void drawProgress(std::int64_t done, std::int64_t total)
{
    constexpr int kWidth = 40;
    // Multiplying before dividing keeps the fraction: 50000 of 200000 plays gives 50000 * 40 /
    // 200000 = 10 filled places and 30 blank ones.
    const int filled = total > 0 ? static_cast<int>(done * kWidth / total) : kWidth;
    // The carriage return redraws the bar over itself. The first field prints the leading part of
    // the 40 hash signs, the second pads an empty string to the width left.
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %lld / %lld plays", filled, "########################################",
                 kWidth - filled, "", total > 0 ? static_cast<int>(done * 100 / total) : 100,
                 static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(stderr);
}

/// The folder --vars names, made when missing; its parent must exist, so that a mistyped path
/// is refused rather than made. False with the reason on stderr.
bool makeVarsFolder(const std::string& path)
{
    struct stat info {};
    // Trying mkdir first needs no separate existence test. A folder that is already there is
    // accepted, also through a symbolic link, because stat follows links.
    if (::mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
        return true;
    if (errno == ENOENT) {
        std::filesystem::path folder(path);
        if (!folder.has_filename())   // "a/b/" names the folder b
            folder = folder.parent_path();
        const std::string parent = folder.parent_path().string();
        std::fprintf(stderr, "torbelle-sim: cannot make the variables folder %s: the folder %s does not exist; make it first\n",
                     path.c_str(), parent.c_str());
    } else {
        // EEXIST here means that something other than a folder has the name, so "not a directory"
        // is printed in place of the less helpful "file exists".
        std::fprintf(stderr, "torbelle-sim: cannot make the variables folder %s: %s\n", path.c_str(),
                     std::strerror(errno == EEXIST ? ENOTDIR : errno));
    }
    return false;
}

// The machine files a folder already holds, named for the refusal; empty when it holds none.
std::string storedFilesIn(const std::string& folder)
{
    std::string held;
    for (const char* file : { kJournalFileName, kGameSettingsFileName, kSaveFileName }) {
        const std::filesystem::path path = std::filesystem::path(folder) / file;
        struct stat info {};
        // lstat looks at the link itself, so even a link that points nowhere counts as a held
        // file. In a folder that does not exist yet each lookup fails and the result is empty.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (!held.empty())
            held.append(", ");
        held.append(file);
    }
    return held;
}

/// One journal holding every machine's meters added up (values past the meters' 32-bit range
/// stop at its limit).
void mergeJournals(std::vector<std::unique_ptr<CPlaySimulator>>& machines, CJournal& merged)
{
    // Sums are kept in 64 bits and limited only when written: 3000000000 becomes 2147483647
    // instead of wrapping to a negative count.
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    // The first machine's journal decides which elements are merged and in what order; a machine
    // that lacks one adds nothing to it.
    for (const JournalElement& element : machines.front()->journal().elements()) {
        std::int64_t total = 0;
        std::map<std::string, std::int64_t> entries;
        std::vector<std::string> order;
        for (auto& machine : machines) {
            const JournalElement* own = machine->journal().find(element.name.c_str());
            if (!own)
                continue;
            total += own->total();
            // Entry 0 is passed over; the element's total is added through total() above and
            // written back below under a null entry name.
            for (std::size_t i = 1; i < own->entries.size(); ++i) {
                // The map sorts by name, so order keeps the sequence of first sight: entries B, A
                // and then A, C give B, A, C. The test must come before the addition below, which
                // creates the key.
                if (!entries.count(own->entries[i].name))
                    order.push_back(own->entries[i].name);
                entries[own->entries[i].name] += own->entries[i].value;
            }
        }
        merged.update(JournalOp::Set, element.name.c_str(), nullptr, clamp32(total));
        for (const std::string& name : order)
            merged.update(JournalOp::Set, element.name.c_str(), name.c_str(), clamp32(entries[name]));
    }
}

// Only the journal is merged over the machines; the settings and the payout cycles saved are those
// of the first machine.
bool saveVariables(std::vector<std::unique_ptr<CPlaySimulator>>& machines, const SimArguments& args)
{
    CPlaySimulator& first = *machines.front();
    bool ok = true;
    if (machines.size() == 1) {
        // The save stands left of && here and below, so an earlier failure does not stop the later
        // files from being tried.
        ok = first.journal().save() && ok;
    } else {
        CJournal merged;
        mergeJournals(machines, merged);
        ok = merged.save() && ok;
    }
    ok = first.settings().save() && ok;
    CSavedVariables& saved = CSavedVariables::get();
    // The store is shared by the whole process, so blocks registered earlier are dropped to keep
    // them out of this file.
    saved.clearBlocks();
    first.cycles().registerSavedBlocks(saved);
    SavedIdentity identity{ args.rtp, args.baseStake, 7000 };
    saved.addBlock(identity);
    ok = saved.saveSaved() && ok;
    // identity is a local, so the blocks are dropped before it goes out of scope.
    saved.clearBlocks();
    return ok;
}

} // namespace

// Returns 0 for a good run, 1 when the journal disagrees with the totals, 2 when something could
// not be set up or written, 130 after an interrupt, or the parser's own status.
int main(int argc, char** argv)
{
    int exitStatus = 0;
    const std::optional<SimArguments> parsed = parseSimArguments(argc, argv, exitStatus);
    if (!parsed)
        return exitStatus;
    const SimArguments& args = *parsed;
    // Checked before the folder is made or a machine built, so a refused run leaves the folder as
    // it was.
    if (!args.varsFolder.empty() && !args.replace) {
        if (const std::string held = storedFilesIn(args.varsFolder); !held.empty()) {
            std::fprintf(stderr, "torbelle-sim: %s already holds %s; not replacing a machine's files (give --replace to)\n",
                         args.varsFolder.c_str(), held.c_str());
            return 2;
        }
    }
    if (!args.varsFolder.empty() && !makeVarsFolder(args.varsFolder))
        return 2;
    // Declared before the machines, so it is destroyed after them, on early returns too.
    std::optional<TemporaryFolder> scratch;
    if (args.varsFolder.empty())
        scratch.emplace("torbelle-sim");
    const std::string vars = scratch ? scratch->path() : args.varsFolder;
    if (vars.empty()) {
        std::fprintf(stderr, "torbelle-sim: cannot make a temporary variables folder: %s\n", std::strerror(errno));
        return 2;
    }
    CEngine::get().setPlatformVariablesPath(vars);

    TraceWriter trace;
    if (!args.traceFile.empty() && !trace.open(args.traceFile))
        return 2;

    std::vector<std::unique_ptr<CPlaySimulator>> machines;
    for (int i = 0; i < args.threads; ++i) {
        SimulatorOptions options;
        options.stake = args.stake;
        options.returnPercentage = args.rtp;
        options.baseStake = args.baseStake;
        // The seed comes from the run's seed and the machine's index, not from thread timing.
        options.seed = machineSeed(args.seed, i);
        machines.push_back(std::make_unique<CPlaySimulator>(options));
    }

    std::signal(SIGINT, noteInterrupt);
    std::signal(SIGTERM, noteInterrupt);
    std::atomic<std::int64_t> progress{0};
    // The bar needs a terminal on stderr, so a redirected log is not filled with carriage returns.
    const bool showProgress = args.progress && ::isatty(STDERR_FILENO) && args.plays >= kLongRunPlays;
    // Read before the clock is set to manual, and the end time after it is set back; a clock
    // standing still would measure no time.
    const double started = CClock::nowSeconds();
    // The machines never wait for anything, so their timers may read a clock that stands still.
    CClock::setManual(true);
    {
        // A jthread joins when destroyed, so the end of this block waits for all workers. The code
        // after it can then read the machines and close the trace without locks.
        std::vector<std::jthread> workers;
        for (int i = 0; i < args.threads; ++i) {
            // The remainder goes to the first machines, one play each: 10 plays on 4 threads are
            // shared as 3, 3, 2, 2.
            const std::int64_t share = args.plays / args.threads + (i < args.plays % args.threads ? 1 : 0);
            // A thread copies its arguments, so the machine and the counter are passed by
            // std::ref. Index -1 leaves the machine field out of a single machine's trace.
            workers.emplace_back(runMachine, std::ref(*machines[static_cast<std::size_t>(i)]), share,
                                 args.threads > 1 ? i : -1, trace.isOpen() ? &trace : nullptr, std::ref(progress));
        }
        while (showProgress && progress.load(std::memory_order_relaxed) < args.plays &&
               !g_interrupted.load(std::memory_order_relaxed)) {
            drawProgress(progress.load(std::memory_order_relaxed), args.plays);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    CClock::setManual(false);
    // Tested before anything is added up or saved, so a partial run leaves no variables files.
    // Trace blocks already handed over stay written.
    if (g_interrupted.load(std::memory_order_relaxed)) {
        if (showProgress)
            std::fputc('\n', stderr);
        std::fprintf(stderr, "torbelle-sim: interrupted after %lld of %lld plays; nothing saved or reported\n",
                     static_cast<long long>(progress.load()), static_cast<long long>(args.plays));
        return kExitInterrupted;
    }
    const double seconds = CClock::nowSeconds() - started;
    if (showProgress) {
        // The loop above may end without having drawn the last plays, so the full bar is drawn
        // once more.
        drawProgress(args.plays, args.plays);
        std::fputc('\n', stderr);
    }

    SimTotals totals;
    for (auto& machine : machines)
        totals.add(*machine);
    totals.seconds = seconds;

    bool ok = true;
    if (!trace.close()) {
        std::fprintf(stderr, "torbelle-sim: the trace %s was not written completely\n", args.traceFile.c_str());
        ok = false;
    }
    if (!saveVariables(machines, args)) {
        // The store's own line names the file and the reason; it may have gone only to the log.
        const std::string line = CEngine::get().getLastErrorLine();
        // Drops the leading tag: "[E] no space" has "] " at 2, so printing starts at 4 with "no
        // space". Without a tag just the line end is printed.
        const std::size_t tag = line.find("] ");
        std::fprintf(stderr, "torbelle-sim: could not save everything in %s: %s", vars.c_str(),
                     tag == std::string::npos ? "\n" : line.c_str() + tag + 2);
        ok = false;
    }
    // A temporary folder is gone when the run ends, so the report names only a folder that stays.
    const std::string report = args.json ? formatJsonReport(totals) : formatTextReport(totals, args.varsFolder);
    std::fputs(report.c_str(), stdout);
    // A disagreement outranks a failed write: with both, the status is 1 and not 2.
    if (!totals.journalAgrees())
        return 1;
    return ok ? 0 : 2;
}
