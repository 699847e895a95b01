// Attract: between players the reels rest dimmed and flicker, the glass invites play (or names the
// shell's mode), and the nudge ladder, the trail and the win plan run light chases, until there is
// money to play or the game is told to end.
#include "app/cycle/MainCycleHalves.h"

#include "app/GameContext.h"
#include "app/attract/AttractChasers.h"
#include "app/attract/AttractMessages.h"
#include "app/attract/RecallView.h"
#include "app/attract/ReelFlicker.h"
#include "app/play/PlayFlow.h"
#include "audio/CAudio.h"
#include "engine/CEngine.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/WinPlan.h"
#include "settings/CGameSettings.h"

#include <cstdint>

namespace {

constexpr float kFreePlayWaitSeconds = 2.0f;
constexpr float kNoTimeLimit = -1.0f;
constexpr int kExitLine = 0;
constexpr int kStartLine = 7;
constexpr int kLampOff = 0;
constexpr int kExitLampState = 3;

// The mode text's look on the glass.
constexpr int kModeTextSize = 28;

/// A fuse left burning by a feature must not hiss through attract.
void silenceFuse()
{
    if (CAudio* fuse = findSound("Sound#BombFuse")) {
        fuse->stop();
        fuse->setVolume(0);
    }
}

template <std::size_t N>
void showLamps(const std::array<CNode2D*, N>& lamps, bool shown)
{
    for (CNode2D* lamp : lamps)
        if (lamp) {
            lamp->m_visible = shown;
            lamp->m_blinkPeriod = 0.0f;
        }
}

/// An empty text clears the line.
void showOnGlass(const char* text)
{
    if (*text)
        showMessage(kNoTimeLimit, "%s", text);
    else
        clearMessage();
}

} // namespace

/// One stay in attract: made when attract begins, dropped when it ends.
class AttractRun {
public:
    /// Looks up the lamps and makes the three chaser groups.
    explicit AttractRun(GameContext& game);

    /// The mode text, the dimmed reels, the Exit button and a clean input slate.
    void enter();
    /// One frame; false once there is money to play or the quit flag is set.
    bool stepFrame();
    /// Puts the lamps, the glass, the trail, the holds and the reels back for the play.
    void tidyUp();

private:
    enum class State {
        Attracting,     // a frame of flicker, messages and chases; money or Exit end the stay
        FreePlayWait,   // free play was asked for: waiting, at most 2 s, for Start to be let go
        Recalling,      // the recall of the last plays shows until it is left, times out or money comes
    };

    State stepAttracting();
    State stepFreePlayWait();
    State stepRecalling();
    void enterState(State next);

    void lookUpLamps();
    void showModeText();
    void stepGlassAndChasers();
    /// Sends a free-play request when one is on offer and Start is pressed; true when it went.
    bool askForFreePlay();
    void checkLeaveOrExit();
    bool isOver() const { return m_leave || CEngine::get().isQuitting(); }

    GameContext& m_game;
    ShellLink& m_shell;
    State m_state = State::Attracting;
    std::array<CNode2D*, kNudgeLamps.size()> m_nudgeLamps{};
    std::array<CNode2D*, kTrailLampCount> m_trailLamps{};
    std::array<CNode2D*, kWinPlanLampCount> m_winPlanLamps{};
    ChaserGroup m_nudgeChasers;
    ChaserGroup m_trailChasers;
    ChaserGroup m_winPlanChasers;
    AttractMessageLine m_messages;
    ReelFlicker m_flicker{setReelsLit};
    DeadlineTimer m_freePlayWait;
    RecallView m_recall;
    bool m_leave = false;   // spendable money reached a play
};

AttractRun::AttractRun(GameContext& game)
    : m_game(game)
    , m_shell(game.shell())
    , m_recall(game)
{
    lookUpLamps();
    m_nudgeChasers = ChaserGroup(kNudgeChasers, m_nudgeLamps);
    m_trailChasers = ChaserGroup(kTrailChasers, m_trailLamps);
    m_winPlanChasers = ChaserGroup(kWinPlanChasers, m_winPlanLamps);
}

void AttractRun::lookUpLamps()
{
    for (std::size_t i = 0; i < kNudgeLamps.size(); ++i)
        m_nudgeLamps[i] = findImage(kNudgeLamps[i].name, kNudgeLamps[i].index);
    for (int i = 0; i < kTrailLampCount; ++i)
        m_trailLamps[static_cast<std::size_t>(i)] = findImage(kTrailLampName, i);
    const char* panel = stakeMediaOf(m_game.record().selectedStake).rowSprites;
    for (int i = 0; i < kWinPlanLampCount; ++i)
        m_winPlanLamps[static_cast<std::size_t>(i)] = findImage(panel, i);
}

void AttractRun::enter()
{
    if (!m_shell.modeIs("live"))
        showModeText();
    m_flicker.start();
    m_game.inactivity().renew();
    m_shell.setLamps(kExitLampState, {kExitLine});
    showNode(findImage("ExitButton"), true);
    CInputs::get().Flush();
}

void AttractRun::showModeText()
{
    ::showModeText(m_shell.modeIs().c_str(), kModeTextSize);
}

bool AttractRun::stepFrame()
{
    if (isOver())
        return false;
    m_game.inactivity().notePresses(m_shell.closedLines(), CInputs::get().m_left.pressed);
    m_game.inactivity().check();
    const State next = m_state == State::Attracting   ? stepAttracting()
                     : m_state == State::FreePlayWait ? stepFreePlayWait()
                                                      : stepRecalling();
    if (next != m_state)
        enterState(next);
    return !isOver();
}

void AttractRun::enterState(State next)
{
    if (m_state == State::Recalling)
        m_recall.close();
    m_state = next;
    if (next == State::FreePlayWait)
        m_freePlayWait.start(kFreePlayWaitSeconds);
    if (next == State::Recalling)
        m_recall.open();
}

AttractRun::State AttractRun::stepAttracting()
{
    if (m_recall.isAsked())
        return State::Recalling;
    m_flicker.step();
    if (m_shell.modeIs("live"))
        stepGlassAndChasers();
    if (askForFreePlay() && m_shell.inputLine(kStartLine))
        return State::FreePlayWait;
    checkLeaveOrExit();
    return State::Attracting;
}

/// The frames stand still while Start is held after a free-play request, so one press asks once.
AttractRun::State AttractRun::stepFreePlayWait()
{
    if (m_shell.inputLine(kStartLine) && !m_freePlayWait.expired())
        return State::FreePlayWait;
    checkLeaveOrExit();
    return State::Attracting;
}

// The recall stands still over the reels until it is asked away, times out, or money comes in.
AttractRun::State AttractRun::stepRecalling()
{
    if (m_recall.isAsked() || !m_recall.step())
        return State::Attracting;
    checkLeaveOrExit();
    return State::Recalling;
}

void AttractRun::stepGlassAndChasers()
{
    const std::int32_t credit = m_shell.values().credit.load();
    if (m_messages.step(credit, m_game.rules().settings().price(0)))
        showOnGlass(m_messages.text());
    if (credit != 0)
        return;
    m_nudgeChasers.step();
    m_trailChasers.step();
    m_winPlanChasers.step();
}

bool AttractRun::askForFreePlay()
{
    const bool offered = m_shell.modeIs("demo") || m_shell.getTransportState() == ShellLink::kResponderTransport;
    return offered && m_shell.inputLine(kStartLine) && m_shell.requestFreePlay();
}

void AttractRun::checkLeaveOrExit()
{
    if (m_shell.values().spendable.load() >= kPlayableSpend) {
        m_leave = true;
        return;
    }
    if (m_shell.inputLine(kExitLine) || isClicked("ExitButton", 0))
        CEngine::get().setQuit();
}

void AttractRun::tidyUp()
{
    if (m_state == State::Recalling)
        m_recall.close();
    clearMessage();
    showLamps(m_winPlanLamps, true);
    showLamps(m_trailLamps, false);
    showLamps(m_nudgeLamps, false);
    TrailState& trail = m_game.record().trail;
    trail.displayFlag = true;
    trail.heldCount = 0;
    for (int reel = 0; reel < kReelCount; ++reel)
        m_game.reels().setHeld(reel, false);
    m_shell.setLamps(kLampOff, {1, 3, 4, 6, 2, 5, 7});
    setReelsLit(true);
}

AttractHalf::AttractHalf(GameContext& game)
    : m_game(game)
{
}

AttractHalf::~AttractHalf() = default;

bool AttractHalf::begin()
{
    m_run.reset();
    silenceFuse();
    if (hasMoneyToPlay(m_game.shell().values()))
        return false;
    m_run = std::make_unique<AttractRun>(m_game);
    m_run->enter();
    return true;
}

bool AttractHalf::stepFrame()
{
    return m_run && m_run->stepFrame();
}

/// The chaser groups, the message line and the flicker go with the run.
void AttractHalf::end()
{
    if (!m_run)
        return;
    m_run->tidyUp();
    m_run.reset();
}
