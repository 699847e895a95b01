// Killing a process in the middle of its saves never leaves a torn file: every load finds the
// contents of the last finished save or of the one that was under way.
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"
#include "settings/CUserOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr int kRoundsPerKill = 3;          // kills land anywhere within the first few rounds
constexpr std::int64_t kMinDelayMicros = 2000;
constexpr const char* kMeter = "Game Launches";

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

// The child: saves round after round from first on, reporting each finished round on the pipe,
// until it is killed (or its parent goes away).
[[noreturn]] void saveForever(const std::string& folder, std::int32_t first, int reportFd)
{
    becomeSavingChild(folder);
    for (std::int32_t round = first; round < first + 100000; ++round) {
        saveRound(round);
        if (::write(reportFd, &round, sizeof round) != sizeof round)
            break;
    }
    ::_exit(0);
}

// Saves round 0 in a child and returns how long that took from fork to exit; -1 on failure.
std::int64_t timeFirstRound(const std::string& folder)
{
    const std::int64_t start = CClock::nowMicros();
    const pid_t child = ::fork();
    if (child == 0) {
        becomeSavingChild(folder);
        saveRound(0);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return CClock::nowMicros() - start;
}

// Reads every round the child reported; the last is the newest one saved in full.
std::optional<std::int32_t> lastReported(int readFd)
{
    std::optional<std::int32_t> last;
    std::int32_t round = 0;
    while (::read(readFd, &round, sizeof round) == sizeof round)
        last = round;
    return last;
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
    // Timing round 0 on this disk lets the kills spread over the first few rounds of each child.
    const std::int64_t roundMicros = timeFirstRound(m_folder.string());
    ASSERT_GT(roundMicros, 0) << "a child could not save round 0";
    std::uniform_int_distribution<std::int64_t> delayMicros(0, std::max(kMinDelayMicros, kRoundsPerKill * roundMicros));
    std::int32_t committed = 0;   // the newest round known to be saved in every file
    int roundsSaved = 0;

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
        ::usleep(static_cast<useconds_t>(delayMicros(draws)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving on its own";

        const std::optional<std::int32_t> reported = lastReported(pipeFds[0]);
        ::close(pipeFds[0]);
        if (reported) {
            roundsSaved += *reported - committed;
            committed = *reported;
        }
        for (const Saver& saver : kSavers) {
            SCOPED_TRACE(saver.file);
            const std::optional<std::int32_t> found = saver.load((m_folder / saver.file).string());
            ASSERT_TRUE(found) << "torn or unreadable file";
            EXPECT_TRUE(*found == committed || *found == committed + 1) << "holds round " << *found;
        }
    }
    EXPECT_GT(roundsSaved, kKills / 4) << "too few saves finished to prove anything";
}
