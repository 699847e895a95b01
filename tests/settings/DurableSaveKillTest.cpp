// Killing a process in the middle of its saves never leaves a torn file: every load finds the
// contents of the last finished save or of the one that was under way.
#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"
#include "settings/CUserOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr const char* kMeter = "Game Launches";

// The machine-wide monotonic clock: parent and child read the same one.
std::int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The saved variables of one round: every int32 of the 232 bytes follows from the round number,
// so a file mixing two rounds, or a short one, is recognised.
struct RoundBlocks {
    std::int32_t words[kGameSaveBytes / 4];

    void fill(std::int32_t round)
    {
        for (std::size_t i = 0; i < std::size(words); ++i)
            words[i] = round * 1000 + static_cast<std::int32_t>(i);
    }
    std::optional<std::int32_t> round() const
    {
        const std::int32_t round = words[0] / 1000;
        for (std::size_t i = 0; i < std::size(words); ++i)
            if (words[i] != round * 1000 + static_cast<std::int32_t>(i))
                return std::nullopt;
        return round;
    }
};

// One file rewritten every round: how the child saves a round, and how the parent reads back
// which round the file at path holds (-1 for no file yet, nothing for a torn or unreadable file).
struct Saver {
    const char* file;
    void (*save)(std::int32_t round);
    std::optional<std::int32_t> (*load)(const std::string& path);
};

void saveSaved(std::int32_t round)
{
    static RoundBlocks blocks;
    static const bool registered = (CSavedVariables::get().addBlock(blocks), true);
    (void)registered;
    blocks.fill(round);
    CSavedVariables::get().saveSaved();
}

std::optional<std::int32_t> loadSaved(const std::string& path)
{
    if (!fs::exists(path))
        return -1;
    std::string bytes;
    if (!readWholeFile(path, bytes) || bytes.size() != kGameSaveBytes)
        return std::nullopt;
    RoundBlocks blocks {};
    CSavedVariables reader;
    reader.addBlock(blocks);
    reader.loadFromBytes(bytes);
    return blocks.round();
}

void saveJournal(std::int32_t round)
{
    CJournal::get().update(JournalOp::Set, kMeter, nullptr, round);
    CJournal::get().save();
}

std::optional<std::int32_t> loadJournal(const std::string& path)
{
    CJournal journal;
    switch (journal.loadFromPath(path)) {
    case JournalLoadResult::Missing: return -1;
    case JournalLoadResult::Loaded:  return journal.value(kMeter);
    default:                         return std::nullopt;
    }
}

void saveGameSettings(std::int32_t round)
{
    CGameSettings& settings = CGameSettings::get();
    settings.add("Game", static_cast<float>(round) - settings.value("Game"));   // exact while below 2^24
    settings.save();
}

std::optional<std::int32_t> loadGameSettings(const std::string& path)
{
    if (!fs::exists(path))
        return -1;
    std::string bytes;
    CGameSettings settings;
    if (!readWholeFile(path, bytes) || !settings.loadFromBytes(bytes))
        return std::nullopt;
    return static_cast<std::int32_t>(settings.value("Game"));
}

// Several options each holding the round, so a file cut short or mixing two rounds shows.
constexpr int kOptionLines = 8;

void saveUserOptions(std::int32_t round)
{
    CUserOptions& options = CUserOptions::get();
    options.reset();
    options.load();   // as the game does: only a file that was read is rewritten
    for (int line = 0; line < kOptionLines; ++line)
        options.set(("Meter" + std::to_string(line)).c_str(), "%d", round);
    options.save();
}

std::optional<std::int32_t> loadUserOptions(const std::string& path)
{
    if (!fs::exists(path))
        return -1;
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    CUserOptions& options = CUserOptions::get();
    options.reset();
    options.loadFromBytes(bytes, {});
    std::vector<std::string> values;
    for (int line = 0; line < kOptionLines; ++line)
        if (const std::string* value = options.lookup("Meter" + std::to_string(line), CUserOptions::kFile))
            values.push_back(*value);
    options.reset();
    if (values.size() != kOptionLines || std::count(values.begin(), values.end(), values[0]) != kOptionLines)
        return std::nullopt;
    return std::stoi(values[0]);
}

const Saver kSavers[] = {
    { kSaveFileName,         saveSaved,        loadSaved },
    { kJournalFileName,      saveJournal,      loadJournal },
    { kGameSettingsFileName, saveGameSettings, loadGameSettings },
    { "User.ini",            saveUserOptions,  loadUserOptions },
};

void saveRound(std::int32_t round)
{
    for (const Saver& saver : kSavers)
        saver.save(round);
}

// A child saves as the game does: files in the variables folder, "User.ini" in the working folder.
void becomeSavingChild(const std::string& folder)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    CEngine::get().setPlatformVariablesPath(folder);
    if (::chdir(folder.c_str()) != 0)
        ::_exit(1);
    CEngine::get().refreshWorkingFolder();
}

// What the child reports after each round: which one, and when it began and ended.
struct RoundReport {
    std::int32_t round = 0;
    std::int64_t startMicros = 0;
    std::int64_t endMicros = 0;
};

// The child: saves round after round from first on, reporting each finished round on the pipe,
// until it is killed (or its parent goes away).
[[noreturn]] void saveForever(const std::string& folder, std::int32_t first, int reportFd)
{
    becomeSavingChild(folder);
    for (std::int32_t round = first; round < first + 100000; ++round) {
        RoundReport report { round, steadyMicros(), 0 };
        saveRound(round);
        report.endMicros = steadyMicros();
        if (::write(reportFd, &report, sizeof report) != sizeof report)
            break;
    }
    ::_exit(0);
}

std::optional<RoundReport> nextReport(int readFd)
{
    RoundReport report;
    if (::read(readFd, &report, sizeof report) != sizeof report)
        return std::nullopt;
    return report;
}

// Reads every round the child reported after its first; the last is the newest saved in full.
std::int32_t lastReported(int readFd, std::int32_t first)
{
    std::int32_t last = first;
    while (const std::optional<RoundReport> report = nextReport(readFd))
        last = report->round;
    return last;
}

void sleepUntil(std::int64_t micros)
{
    const std::int64_t now = steadyMicros();
    if (micros > now)
        ::usleep(static_cast<useconds_t>(micros - now));
}

class DurableSaveKillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("killtest-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_previousPath = CEngine::get().getPlatformVariablesPath();
        CEngine::get().setPlatformVariablesPath(m_folder.string());   // the parent's log lines too
    }
    void TearDown() override
    {
        CEngine::get().setPlatformVariablesPath(m_previousPath);
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    std::string m_previousPath;
};

} // namespace

TEST_F(DurableSaveKillTest, EveryLoadAfterSigkillFindsTheOldOrTheNewContents)
{
    std::minstd_rand draws(20261218);
    std::uniform_real_distribution<double> withinRound(0.0, 1.0);
    std::int32_t committed = 0;   // the newest round known to be saved in every file
    int killsWithinRound = 0;     // kills after which a file already held the round under way

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", committed round " + std::to_string(committed));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(m_folder.string(), committed + 1, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // The kill is timed from the child's own first round, however slow this machine is now:
        // somewhere within the length of that round after it ended, so inside a later one.
        const std::optional<RoundReport> first = nextReport(pipeFds[0]);
        if (first) {
            const double roundMicros = static_cast<double>(first->endMicros - first->startMicros);
            sleepUntil(first->endMicros + static_cast<std::int64_t>(withinRound(draws) * roundMicros));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(first) << "the child finished no round";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving on its own";
        committed = lastReported(pipeFds[0], first->round);
        ::close(pipeFds[0]);

        bool sawNextRound = false;
        for (const Saver& saver : kSavers) {
            SCOPED_TRACE(saver.file);
            const std::optional<std::int32_t> found = saver.load((m_folder / saver.file).string());
            ASSERT_TRUE(found) << "torn or unreadable file";
            EXPECT_TRUE(*found == committed || *found == committed + 1) << "holds round " << *found;
            sawNextRound = sawNextRound || *found == committed + 1;
        }
        killsWithinRound += sawNextRound;
    }
    EXPECT_GT(killsWithinRound, kKills / 4) << "too few kills landed inside a round to prove anything";
}
