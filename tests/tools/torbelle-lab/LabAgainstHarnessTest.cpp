// The lab's machine plays exactly the game the program's own harness plays: the same seed and
// strategy give the same plays, play by play, the same journal and the same wallet, though the
// lab's shell is in process and it jumps the frames in which nothing can happen.
#include "LabSession.h"

#include "app/features/FeatureVideo.h"
#include "app/play/PlayMachine.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "tests/app/PlayHarness.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kPlays = 150;

struct Played {
    std::vector<PlayResult> plays;
    std::map<std::string, std::int64_t> journal;
    long credit = 0, bank = 0;
};

std::string describe(const PlayResult& p)
{
    return "play " + std::to_string(p.play) + ": stake " + std::to_string(p.stake) + " win " + std::to_string(p.win) +
           " stops " + std::to_string(p.stops[0]) + "," + std::to_string(p.stops[1]) + "," + std::to_string(p.stops[2]) +
           " line " + std::to_string(p.lineWin) + " row " + std::to_string(p.winIndex) + " source " +
           std::to_string(static_cast<int>(p.source)) + " feature " + std::to_string(p.featureKind) + " trail " +
           std::to_string(p.trail) + (p.trailBonus ? " bonus" : "") + " at " + std::to_string(p.endMicros);
}

std::map<std::string, std::int64_t> journalTotals()
{
    std::map<std::string, std::int64_t> totals;
    for (const JournalElement& element : CJournal::get().elements())
        totals[element.name] = element.total();
    return totals;
}

SessionOptions optionsFor(const char* strategy, int stake, std::uint32_t seed)
{
    SessionOptions options;
    options.plays = kPlays;
    options.stake = stake;
    options.seed = seed;
    options.playerSeed = seed * 7 + 3;
    options.strategy = *parseStrategy(strategy);
    return options;
}

Played playInLab(const SessionOptions& options)
{
    Played played;
    LabSession session(options);
    const SessionEnd end = session.run([&](const PlayResult& play) { played.plays.push_back(play); });
    EXPECT_EQ(end.fault, "");
    EXPECT_TRUE(end.books.faults.empty()) << end.books.faults.front();
    played.journal = journalTotals();
    played.credit = end.wallet.credit;
    played.bank = end.wallet.bank;
    return played;
}

// The harness's own frames, 40 ms each, against the cabinet over TCP; the player sees the game
// at the same moments as in the lab: after the shell's answers, before each frame.
Played playInHarness(const SessionOptions& options)
{
    CJournal::get() = CJournal();
    CGameSettings& settings = CGameSettings::get();
    settings.~CGameSettings();
    new (&settings) CGameSettings();

    Played played;
    playtest::HarnessOptions harnessOptions;
    harnessOptions.cabinetArguments = { "--rtp", std::to_string(options.returnPercentage) };
    harnessOptions.coins = static_cast<int>(options.plays * options.stake + options.stake);
    harnessOptions.stake = options.stake;
    harnessOptions.seed = options.seed;
    playtest::PlayHarness harness(harnessOptions);
    LabPlayer player(options.strategy, options.playerSeed);
    PlayWatch watch([&](const PlayResult& play) { played.plays.push_back(play); });
    EXPECT_TRUE(harness.begin());
    while (watch.plays() < options.plays || played.plays.size() < static_cast<std::size_t>(options.plays)) {
        harness.syncLink();
        player.act(harness.game(), harness.machine(), CClock::nowMicros() + LabSession::kFrameMicros);
        if (!harness.frame())
            break;
        watch.observe(harness.game(), harness.machine());
        player.observe(harness.game(), harness.machine());
    }
    harness.syncLink();
    played.journal = journalTotals();
    const playtest::Wallet wallet = harness.wallet();
    played.credit = wallet.credit;
    played.bank = wallet.bank;
    return played;
}

void expectSamePlays(const Played& lab, const Played& harness)
{
    ASSERT_EQ(lab.plays.size(), harness.plays.size());
    for (std::size_t i = 0; i < lab.plays.size(); ++i)
        ASSERT_EQ(describe(lab.plays[i]), describe(harness.plays[i]));
    EXPECT_EQ(lab.journal, harness.journal);
    EXPECT_EQ(lab.credit, harness.credit);
    EXPECT_EQ(lab.bank, harness.bank);
}

// Clip lengths of the package's order, so that the features' waits on their clips are played too.
const ClipFrames kClips{
    { "EnterGame_CashGrab.avi", 50 }, { "EnterGame_LootShoot.avi", 50 }, { "EnterGame_Torbelle.avi", 50 },
    { "bonus repeat.avi", 40 }, { "Torbelle_Game.avi", 300 },
};

} // namespace

TEST(LabAgainstHarnessTest, PlaysTheHarnessGamePlayByPlay)
{
    setHeadlessClipFrames(&kClips);
    struct Case { const char* strategy; int stake; std::uint32_t seed; };
    const Case cases[] = {
        { "rung:5,exchange", 50, 11 },
        { "chance:0.5,no-holds", 100, 12 },
        { "collect,no-nudges", 200, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        const SessionOptions options = optionsFor(c.strategy, c.stake, c.seed);
        const Played lab = playInLab(options);
        const Played harness = playInHarness(options);
        expectSamePlays(lab, harness);
    }
    setHeadlessClipFrames(nullptr);
}

// Jumping the quiet frames changes nothing but the work: every 40 ms frame stepped gives the same.
TEST(LabAgainstHarnessTest, JumpedFramesPlayAsEveryFrame)
{
    setHeadlessClipFrames(&kClips);
    SessionOptions options = optionsFor("rung:7,exchange,think:0.2-3", 50, 21);
    options.plays = 1500;
    const Played jumped = playInLab(options);
    options.jumpFrames = false;
    const Played stepped = playInLab(options);
    expectSamePlays(jumped, stepped);
    setHeadlessClipFrames(nullptr);
}
