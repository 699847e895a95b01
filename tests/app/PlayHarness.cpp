// The headless play harness.
#include "tests/app/PlayHarness.h"

#include "app/cycle/MainCycle.h"
#include "app/start/GameStart.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "engine/CRandom.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>

namespace playtest {

namespace {

// Runs the game's context and in-credit half frame by frame against a cabinet process, with game
// time moved by hand. The engine's globals are set first, then the context is built, then the half
// that works on it; teardown goes the other way. Each frame waits in real time for the link to
// catch up before it moves the manual clock, so a slow answer costs no game time. Commands to the
// cabinet bypass the link, so a request of the harness's own follows them as a marker. The seed
// helpers find their seeds by trial.
std::filesystem::path scratchFolder()
{
    // Every play saves its state durably; a memory file system keeps that quick.
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // The process id keeps test processes running side by side apart. Harnesses within one process
    // share the folder, and the destructor deletes it, so they must live one after another.
    std::filesystem::path folder = base / ("torbelle-play-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

std::unique_ptr<ShellLink> connect(int port)
{
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", port);
    EXPECT_EQ(link->getTransportState(), ShellLink::kSocketTransport);
    EXPECT_TRUE(link->initialise({ "ver=1.2" }));
    return link;
}

} // namespace

PlayHarness::PlayHarness(const HarnessOptions& options)
    : m_variables(scratchFolder())
    , m_cabinet(options.cabinetArguments)
{
    // The engine's clock, folder and seed are set before the context exists, so whatever it reads
    // or draws while being built already uses them.
    CClock::setManual(true);
    CEngine::get().setQuit(false);
    CEngine::get().setPlatformVariablesPath(m_variables.string());
    CEngine::get().getRandom().setSeed(options.seed);
    m_game = std::make_unique<GameContext>(connect(m_cabinet.port()), ReelThread::None);
    m_game->cycles().setSaveOnReset(false);
    m_game->cycles().resetCycles();
    m_game->reels().setPositions(m_game->cycles().restingStops().data());
    m_game->record().selectedStake = options.stake;
    // The coins go in over the finished link and are waited for, so the half is built with the
    // money already showing.
    if (options.coins > 0)
        insertCoins(options.coins);
    m_half = std::make_unique<InCreditHalf>(*m_game);
}

PlayHarness::~PlayHarness()
{
    // The half was built on the context, so it goes first. The folder goes last, and the error
    // code keeps a failed removal from throwing out of the destructor.
    m_half.reset();
    m_game.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_variables, ignored);
}

void PlayHarness::restart()
{
    // The record dies with the context, so the stake is carried across here and put back after the
    // stores are read.
    const int stake = record().selectedStake;
    m_half.reset();
    m_game.reset();
    // The old id belongs to the old link. If the new link reached the same number, syncLink would
    // return without waiting.
    m_syncedRequestId = -1;
    m_game = std::make_unique<GameContext>(connect(m_cabinet.port()), ReelThread::None);
    CJournal::get().load();
    CSavedVariables::get().loadSaved();
    CGameSettings::get().load();
    const bool resumed = restoreInterruptedPlay(*m_game);
    m_game->reels().setPositions(m_game->cycles().restingStops().data());
    m_game->record().selectedStake = stake;
    m_half = std::make_unique<InCreditHalf>(*m_game);
    if (resumed)
        m_half->beginResumed(m_game->keeper().current());
    else
        EXPECT_TRUE(m_half->begin());
}

void PlayHarness::syncLink()
{
    ShellLink& link = shell();
    if (!link.isLinkUp() || link.getNextRequestId() == m_syncedRequestId)
        return;
    // Usually the answer to the last request is all that is awaited.
    const auto answered = [&link] { return link.getLastReplyId() == link.getNextRequestId() - 1; };
    // With next request id 8 the awaited reply is 7. The sleeps add up to about 10 ms before the
    // slower path is taken.
    for (int wait = 0; wait < 100 && !answered(); ++wait)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (answered())
        m_syncedRequestId = link.getNextRequestId();
    else
        syncLinkAfterShellMessage();   // a message of the shell's own came last, or the answer is slow
}

void PlayHarness::syncLinkAfterShellMessage()
{
    // The shell answers in order, so once it has answered this empty lamp request it has
    // answered (and the link has applied) everything it sent before.
    ShellLink& link = shell();
    const int id = link.send("sops?ops=0&state=0", true);
    if (!link.isLinkUp())
        return;   // lost meanwhile: nothing more will be answered on it
    ASSERT_NE(id, -1);
    // Checked without polling: the send has to return with its answer already in.
    ASSERT_EQ(link.getLastReplyId(), id) << "the shell did not answer in time";
    m_syncedRequestId = link.getNextRequestId();
}

bool PlayHarness::waitForLink(bool up)
{
    return cabinettest::eventually([&] { return shell().isLinkUp() == up; }, 5000);
}

bool PlayHarness::frame()
{
    syncLink();
    followShellLink(*m_game);
    // The clock moves before the reels and the half, so both work with the same new time.
    CClock::advanceMs(kFrameMs);
    m_game->reels().tick();
    return m_half->stepFrame();
}

bool PlayHarness::runUntil(const std::function<bool()>& done, double gameSeconds)
{
    // Rounded up to whole frames: 1.0 s gives 25, and 0.05 s gives 2.
    const int frames = static_cast<int>(std::ceil(gameSeconds * 1000.0 / kFrameMs));
    for (int i = 0; i < frames; ++i) {
        if (done())
            return true;
        if (!frame())
            break;
    }
    // The last frame may have sent a request, so its answer is awaited before the final check.
    syncLink();
    return done();
}

bool PlayHarness::runUntilState(PlayState wanted, double gameSeconds)
{
    return runUntil([&] { return state() == wanted; }, gameSeconds);
}

bool PlayHarness::runUntilWinStep(WinState::Step step, double gameSeconds)
{
    return runUntil([&] { return state() == PlayState::Win && machine().win().winStep() == step; }, gameSeconds);
}

void PlayHarness::run(double gameSeconds)
{
    runUntil([] { return false; }, gameSeconds);
}

void PlayHarness::tap(int line)
{
    // Set on the link itself, so unlike press() it involves no cabinet command and no wait.
    shell().inputLine(line, 1);
    frame();
    frame();
}

void PlayHarness::press(int line)
{
    EXPECT_EQ(m_cabinet.ask("press " + std::to_string(line)), "{\"ok\": true}");
    syncLinkAfterShellMessage();
}

void PlayHarness::release(int line)
{
    EXPECT_EQ(m_cabinet.ask("release " + std::to_string(line)), "{\"ok\": true}");
    syncLinkAfterShellMessage();
}

void PlayHarness::insertCoins(int pence)
{
    EXPECT_EQ(m_cabinet.ask("coin " + std::to_string(pence)), "{\"ok\": true}");
    syncLinkAfterShellMessage();
}

Wallet PlayHarness::wallet()
{
    return apptest::walletOf(m_cabinet.ask("wallet"));
}

void PlayHarness::armNothing()
{
    PlayRecord& play = record();
    play.offers = OfferRecords{};
    play.spin.holdsEnabled = false;
    play.spin.held = {};
}

void PlayHarness::armReelWin(int winIndex)
{
    armNothing();
    record().offers.reelWinStraight = RowOffer{ true, winIndex, 0 };
}

bool PlayHarness::playToDecision(int winIndex)
{
    armReelWin(winIndex);
    tap(7);
    return runUntilWinStep(WinState::Step::Decision, 20.0);
}

IdleHarness::IdleHarness(const HarnessOptions& options)
    : PlayHarness(options)
{
    EXPECT_TRUE(begin());
    EXPECT_TRUE(runUntilState(PlayState::Idle, 1.0));
}

long meter(const char* element, const char* entry)
{
    return CJournal::get().value(element, entry);
}

std::uint32_t seedForDraws(const std::vector<std::function<bool(int)>>& draws)
{
    for (std::uint32_t seed = 1; seed < 10000000; ++seed) {
        // A fresh generator for each seed makes the first predicate see that seed's first draw.
        // Drawing stops at the first predicate that fails.
        CRandom random(seed);
        bool fits = true;
        for (const auto& draw : draws)
            fits = fits && draw(static_cast<int>(random.random(100)));
        if (fits)
            return seed;
    }
    ADD_FAILURE() << "no seed gives those draws";
    return 1;
}

void seedSoThat(const std::function<bool()>& fits, std::uint32_t firstSeed)
{
    CRandom& random = CEngine::get().getRandom();
    // The unsigned difference counts the tries, so the limit of 1000000 holds even if the seed
    // wraps round.
    for (std::uint32_t seed = firstSeed; seed - firstSeed < 1000000; ++seed) {
        random.setSeed(seed);
        if (fits()) {
            // The trial used up draws, so the seed is set again for the game to get the same ones.
            random.setSeed(seed);
            return;
        }
    }
    ADD_FAILURE() << "no seed gives those draws";
}

} // namespace playtest
