// A lab machine's set-up and its frame loop.
#include "LabSession.h"

#include "app/GameContext.h"
#include "app/cycle/MainCycleHalves.h"
#include "app/play/PlayMachine.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "engine/DeadlineTimer.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "shell/ShellLink.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kLines = 16;
// A jump never runs further than this, so that the tick-count guards see the clock often.
constexpr std::int64_t kLongestJumpMicros = 60'000'000;
// A machine that ends no play for this long of game time has stuck.
constexpr std::int64_t kStuckMicros = 3'600'000'000;

// The bytes an object is made of, as a frame leaves them.
template <typename T>
void appendBytes(std::vector<unsigned char>& out, const T& object)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, static_cast<const void*>(&object), sizeof(T));
}

// The process-wide settings made new, as a fresh program start has them; they keep a reference to
// their table, so they are built again in place rather than assigned.
void renewGameSettings()
{
    CGameSettings& settings = CGameSettings::get();
    settings.~CGameSettings();
    new (&settings) CGameSettings();
}

} // namespace

LabSession::LabSession(const SessionOptions& options)
    : m_options(options)
    , m_shell(options.returnPercentage, options.stakesAndPrizes)
    , m_player(options.strategy, options.playerSeed)
{
    m_files.clear();
    installMemoryFiles(&m_files);
    CJournal::get() = CJournal();
    renewGameSettings();
    CClock::setManual(true);
    CEngine::get().setQuit(false);
    CEngine::get().getRandom().setSeed(options.seed);
    auto link = ShellLink::createInProcess(kLines, kLines, [this](std::string_view body, std::vector<std::string>& answers) {
        m_shell.answer(body, answers);
    });
    link->initialise({ "ver=1.2" });
    m_game = std::make_unique<GameContext>(std::move(link), ReelThread::None);
    m_game->cycles().setSaveOnReset(false);
    m_game->cycles().resetCycles();
    m_game->reels().setPositions(m_game->cycles().restingStops().data());
    m_game->record().selectedStake = options.stake;
    // Enough for every play, so the session never runs short whatever it wins.
    const std::int64_t coins = std::min<std::int64_t>(options.plays * options.stake + options.stake, CCabinetWallet::kMaxBalance / 2);
    m_shell.insertCoins(m_game->shell(), static_cast<std::int32_t>(coins));
    m_game->shell().deliver();
    m_half = std::make_unique<InCreditHalf>(*m_game);
    m_watch = std::make_unique<PlayWatch>([](const PlayResult&) {});
}

LabSession::~LabSession()
{
    m_half.reset();
    m_game.reset();   // the link says "end" to the shell
    installMemoryFiles(nullptr);
}

SessionEnd LabSession::run(const std::function<void(const PlayResult&)>& onPlay)
{
    m_watch = std::make_unique<PlayWatch>([&](const PlayResult& play) {
        ++m_ended;
        m_lastEndMicros = CClock::nowMicros();
        onPlay(play);
    });
    m_startMicros = m_lastEndMicros = CClock::nowMicros();
    if (!m_half->begin())
        return finish("the in-credit half did not begin");
    while (m_ended < m_options.plays) {
        if (!frame()) {
            m_watch->finish(*m_game);
            return finish(CEngine::get().isQuitting() ? "the game quit" : "the in-credit half ended");
        }
        if (CClock::nowMicros() - m_lastEndMicros > kStuckMicros)
            return finish("no play ended for an hour of game time in " +
                          std::string(playStateName(m_half->machine().state())));
    }
    return finish("");
}

// One frame as the program's harness runs it (the shell's answers seen, 40 ms on the clock, a
// reel tick, one step), then, when it changed nothing, a jump over the frames like it.
bool LabSession::frame()
{
    ShellLink& link = m_game->shell();
    PlayMachine& machine = m_half->machine();
    const int delivered = link.deliver();
    const std::int64_t frameMicros = CClock::nowMicros() + kFrameMicros;
    const bool pressed = m_player.act(*m_game, machine, frameMicros);
    const bool candidate = m_options.jumpFrames && delivered == 0 && !pressed && !m_game->reels().isMoving();
    const std::int32_t requests = link.getNextRequestId();
    if (candidate)
        snapshot();
    takeNextDeadlineMicros();
    CClock::advanceMicros(kFrameMicros);
    m_game->reels().tick();
    const bool running = m_half->stepFrame();
    ++m_frames;
    m_watch->observe(*m_game, machine);
    m_player.observe(*m_game, machine);
    if (running && candidate && link.getNextRequestId() == requests && !m_game->reels().isMoving() &&
        unchangedSinceSnapshot())
        jumpIdleFrames();
    return running;
}

// Everything a step reads and writes lives in the play machine, the game's context and the
// engine's generator (the reels' motions, the shell's answers and the player's presses are
// checked apart); a frame that leaves their bytes as they were changed nothing.
void LabSession::snapshot()
{
    m_before.clear();
    appendBytes(m_before, m_half->machine());
    appendBytes(m_before, *m_game);
    appendBytes(m_before, CEngine::get().getRandom());
}

bool LabSession::unchangedSinceSnapshot() const
{
    const auto* machine = static_cast<const unsigned char*>(static_cast<const void*>(&m_half->machine()));
    const auto* game = static_cast<const unsigned char*>(static_cast<const void*>(m_game.get()));
    const auto* random = static_cast<const unsigned char*>(static_cast<const void*>(&CEngine::get().getRandom()));
    const std::size_t machineBytes = sizeof(PlayMachine), gameBytes = sizeof(GameContext);
    return std::memcmp(m_before.data(), machine, machineBytes) == 0 &&
           std::memcmp(m_before.data() + machineBytes, game, gameBytes) == 0 &&
           std::memcmp(m_before.data() + machineBytes + gameBytes, random, sizeof(CRandom)) == 0;
}

// The frame just run changed nothing, and every timer it looked at is still running: each later
// frame does the same until the first of those timers runs out or the player presses. Those
// frames are skipped; the next frame run is the first that can differ.
void LabSession::jumpIdleFrames()
{
    const std::int64_t now = CClock::nowMicros();
    const std::int64_t lastQuiet = std::min({ takeNextDeadlineMicros(), m_player.dueMicros() - 1, now + kLongestJumpMicros });
    const std::int64_t frames = (lastQuiet - now) / kFrameMicros;
    if (frames > 0)
        CClock::advanceMicros(frames * kFrameMicros);
}

SessionEnd LabSession::finish(std::string fault)
{
    SessionEnd end;
    end.books = m_shell.books();
    end.wallet = m_shell.figures();
    end.frames = m_frames;
    end.gameSeconds = static_cast<double>(CClock::nowMicros() - m_startMicros) / 1e6;
    end.fault = std::move(fault);
    for (const JournalElement& element : CJournal::get().elements()) {
        end.journal[element.name] += element.total();
        end.elementOrder.push_back(element.name);
    }
    return end;
}
