// A run's sessions, one after another.
#include "LabRun.h"

#include "LabSession.h"

#include "rules/CPlaySimulator.h"
#include "shell/ShellFraming.h"
#include "tools/common/MachineSeed.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Plays one session of a run and gathers what came out of it. The seeds are derived from the run's
// seed and the session's number. playSession builds the machine and takes each play through a
// callback as it ends, adding it to the sums, the trace and the progress count. Once the run is
// over it writes the stored files out, adds the machine's closing figures and faults, and lastly
// has the rules simulator play the same number of plays from the game's seed.
constexpr std::uint32_t kModulus = 2147483647u;
// Indexed by WinSource, so the names must stand in the enumerators' order; Count sets the array's
// size.
constexpr std::array<const char*, static_cast<std::size_t>(WinSource::Count)> kSourceNames{
    "nothing", "reel", "exchange", "feature", "repeat",
};
constexpr std::array<const char*, 3> kFeatureNames{ "Dode Vudu", "Rovi Diraz", "Torbelle bonus" };

// The first stake of the stakes-and-prizes text budgets the payout cycles in the game and the
// simulator alike.
int baseStakeOf(const std::string& stakesAndPrizes)
{
    std::int32_t stake = 50;
    if (!stakesAndPrizes.empty())
        parseInt32(stakesAndPrizes, stake);
    return stake;
}

void appendTraceLine(std::string& out, const PlayResult& p, std::int64_t runWide, std::int64_t session)
{
    char line[512];
    // A kind outside 0 to 2 leaves the pointer null, and the line then carries an unquoted null
    // instead of a name.
    const char* feature = p.featureKind >= 0 && p.featureKind < 3 ? kFeatureNames[static_cast<std::size_t>(p.featureKind)] : nullptr;
    std::snprintf(line, sizeof line,
                  "{\"play\": %" PRId64 ", \"session\": %" PRId64 ", \"stake\": %d, \"stops\": [%d, %d, %d], "
                  "\"winIndex\": %d, \"lineWin\": %d, \"win\": %d, \"source\": \"%s\", \"feature\": %s%s%s, "
                  "\"trailBonus\": %s, \"trail\": %d, \"seconds\": %.2f}\n",
                  runWide, session, p.stake, p.stops[0], p.stops[1], p.stops[2], p.winIndex, p.lineWin, p.win,
                  kSourceNames[static_cast<std::size_t>(p.source)], feature ? "\"" : "", feature ? feature : "null",
                  feature ? "\"" : "", p.trailBonus ? "true" : "false", p.trail, static_cast<double>(p.endMicros) / 1e6);
    out += line;
}

void simulateBeside(const RunSetup& setup, std::int64_t session, SessionSums& sums)
{
    SimulatorOptions options;
    options.stake = setup.stake;
    options.returnPercentage = static_cast<float>(setup.returnPercentage);
    options.baseStake = baseStakeOf(setup.stakesAndPrizes);
    // The game's seed, as playSession sets it in the machine's options, not the player's.
    options.seed = machineSeed(setup.seed, session);
    CPlaySimulator simulator(options);
    for (std::int64_t i = 0; i < setup.playsOfSession(session); ++i)
        simulator.playOne();
    sums.simStaked = simulator.staked();
    sums.simPaid = simulator.paidReel() + simulator.paidFeature();
    // Already contained in simPaid, so the two must not be added together.
    sums.simPaidFeature = simulator.paidFeature();
}

void writeStoredFiles(const MemoryFiles& files, const std::string& folder, std::int64_t session, SessionSums& sums)
{
    namespace fs = std::filesystem;
    const fs::path target = fs::path(folder) / ("session-" + std::to_string(session));
    std::error_code error;
    fs::create_directories(target, error);
    for (const auto& [path, bytes] : files.files()) {
        std::ofstream out(target / fs::path(path).filename(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A folder that could not be made is not reported by itself; it shows here, once for each
        // file that fails to open or write.
        if (!out)
            sums.faults.push_back("could not write " + (target / fs::path(path).filename()).string());
    }
}

} // namespace

// The remainder is 0 to 2147483645, so the seed lies in 1 to 2147483646 and is never zero; a
// machine seed of 1 gives 48272. The product is formed in 64 bits, since it can outgrow 32.
std::uint32_t playerSeed(std::uint32_t seed, std::int64_t session)
{
    // One step of the minimal standard generator's sister multiplier keeps the player's stream
    // away from the game's own.
    return static_cast<std::uint32_t>(1 + (std::uint64_t{ machineSeed(seed, session) } * 48271u) % (kModulus - 1));
}

std::string sessionTracePath(const std::string& folder, std::int64_t session)
{
    return folder + "/trace-" + std::to_string(session) + ".jsonl";
}

SessionSums playSession(const RunSetup& setup, const Strategy& strategy, std::int64_t session,
                        const RunOutputs& outputs, std::atomic<std::int64_t>* progress)
{
    SessionOptions options;
    options.plays = setup.playsOfSession(session);
    options.stake = setup.stake;
    options.returnPercentage = setup.returnPercentage;
    options.stakesAndPrizes = setup.stakesAndPrizes;
    options.seed = machineSeed(setup.seed, session);
    options.playerSeed = playerSeed(setup.seed, session);
    options.strategy = strategy;

    SessionSums sums;
    sums.index = session;
    // Play numbers start at 1 within a session, so with 8000 plays to a session, session 2 has
    // 16000 here and its first trace line says 16001.
    const std::int64_t firstPlay = session * setup.sessionPlays;
    std::string trace;
    std::FILE* traceFile = nullptr;
    if (!outputs.traceFolder.empty())
        traceFile = std::fopen(sessionTracePath(outputs.traceFolder, session).c_str(), "w");
    LabSession machine(options);
    const SessionEnd end = machine.run([&](const PlayResult& play) {
        sums.add(play, setup, firstPlay);
        if (traceFile) {
            appendTraceLine(trace, play, firstPlay + play.play, session);
            // Lines gather in memory and go out once they pass 65536 bytes; the rest is written
            // after the run.
            if (trace.size() > 1 << 16) {
                std::fwrite(trace.data(), 1, trace.size(), traceFile);
                trace.clear();
            }
        }
        if (progress)
            progress->fetch_add(1, std::memory_order_relaxed);
    });
    if (traceFile) {
        std::fwrite(trace.data(), 1, trace.size(), traceFile);
        std::fclose(traceFile);
    }
    if (!outputs.varsFolder.empty())
        writeStoredFiles(machine.files(), outputs.varsFolder, session, sums);
    sums.journal = end.journal;
    sums.frames = end.frames;
    // Adding a half before the cast rounds to the nearest microsecond instead of cutting off.
    sums.gameMicros = static_cast<std::int64_t>(end.gameSeconds * 1e6 + 0.5);
    sums.bookPlays = end.books.plays;
    sums.bookStaked = end.books.staked;
    sums.bookPaid = end.books.paid;
    sums.owed = end.owed;
    if (!end.fault.empty())
        sums.faults.push_back(end.fault);
    sums.faults.insert(sums.faults.end(), end.books.faults.begin(), end.books.faults.end());
    simulateBeside(setup, session, sums);
    return sums;
}
