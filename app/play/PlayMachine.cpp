// The play machine: entry of the half, one step a frame, and the states' entry work.
#include "app/play/PlayMachine.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "engine/CEngine.h"
#include "graphics/CInputs.h"
#include "presentation/GlassDisplays.h"
#include "presentation/ReelPresentation.h"
#include "rules/IRulesPresentation.h"
#include "rules/StoredPlay.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

constexpr float kRestoredMessageSeconds = 3.0f;
/// How long a quit waits for the shell to answer a stake just sent (real time: the shell's).
constexpr auto kStakeAnswerWait = std::chrono::seconds(2);

constexpr std::array<const char*, static_cast<std::size_t>(PlayState::Count)> kStateNames{
    "NewPlay", "Idle", "Starting", "Spinning", "Nudging", "BonusNudges", "EndOfPlay", "NoCredit",
    "RepeatChance", "Win", "FeatureAward", "TrailBonus", "CashGrab", "LootShoot", "TorbelleBonus",
};
constexpr bool everyStateNamed()
{
    for (const char* name : kStateNames)
        if (name == nullptr) return false;
    return true;
}
static_assert(everyStateNamed());

/// The states in which no play is under way and the machine waits for the player.
bool waitsForPlayer(PlayState state)
{
    return state == PlayState::NewPlay || state == PlayState::Idle || state == PlayState::NoCredit;
}

} // namespace

const char* playStateName(PlayState state)
{
    const auto index = static_cast<std::size_t>(state);
    return index < kStateNames.size() ? kStateNames[index] : "?";
}

PlayMachine::PlayMachine(GameContext& game)
    : m_game(game)
    , m_input(game.shell())
    , m_newPlay(game, game.inactivity())
    , m_idle(game, m_input)
    , m_starting(game)
    , m_spinning(game)
    , m_nudging(game, m_input)
    , m_bonusNudges(game)
    , m_endOfPlay(game)
    , m_noCredit(game, m_leaving)
    , m_repeatChance(game, m_input)
    , m_win(game, m_input)
    , m_featureAward(game)
    , m_trailBonus(game, m_input)
    , m_torbelleBonus(game, m_input)
    , m_cashGrab(game, m_input)
    , m_lootShoot(game, m_input)
{
}

bool PlayMachine::begin()
{
    const ShellValues& values = m_game.shell().values();
    if (values.spendable.load() <= 0 && values.collectable.load() <= 0 && values.transferable.load() <= 0)
        return false;
    m_leaving = false;
    m_game.inactivity().renew();
    CInputs::get().Flush();
    m_input.discardPending();
    enter(PlayState::NewPlay);
    return true;
}

// The guard measures only the time the machine waits for a player: every press renews it, and
// so does every frame of a play under way, which therefore always runs to its end.
bool PlayMachine::stepFrame()
{
    InactivityGuard& guard = m_game.inactivity();
    guard.notePresses(m_game.shell().closedLines(), CInputs::get().m_left.pressed);
    m_input.readFrame();
    if (!waitsForPlayer(m_state))
        guard.renew();
    guard.check();
    const PlayState next = step();
    if (next != m_state)
        enter(next);
    return !CEngine::get().isQuitting() && !m_leaving;
}

void PlayMachine::beginResumed(const StoredPlay& play)
{
    m_leaving = false;
    m_game.inactivity().renew();
    CInputs::get().Flush();
    m_input.discardPending();
    restoreGameFields(play);
    m_game.shell().resumePlay(play.playId, play.win);
    resumeStep(play);
    showMessage(kRestoredMessageSeconds, "PLAY RESTORED");
}

void PlayMachine::restoreGameFields(const StoredPlay& play)
{
    m_game.record() = play.rules;
    GameRecord& game = m_game.game();
    game.repeatPending = play.repeatPending;
    game.jackpotRepeat = { play.jackpotRepeatArmed, play.jackpotRepeatAmount };
    game.lastTorbelleScript = play.lastTorbelleScript;
    m_game.rules().setPlayStake(play.stake);
    // The restored record may select another stake than the one the scene was built with.
    if (IRulesPresentation* presentation = m_game.rules().presentation())
        presentation->showWinPlanPanel();
}

// Each step resumes where its effect was first shown: the reels at the stops the outcome or the
// last nudge decided, the ladder at its rung, the feature at its first undecided part.
void PlayMachine::resumeStep(const StoredPlay& play)
{
    ReelSet& reels = m_game.reels();
    switch (play.step) {
    case PlayStep::Staked:
        if (play.repeat) {
            m_state = PlayState::RepeatChance;
            m_repeatChance.resumeStaked();
        } else {
            enter(PlayState::Starting);
        }
        return;
    case PlayStep::Spin:
    case PlayStep::Nudge:
        snapReelsTo(reels, play.stops.data());
        enter(play.repeat ? PlayState::Win : PlayState::Spinning);
        return;
    case PlayStep::Win:
        snapReelsTo(reels, play.stops.data());
        if (play.exchangeTaken) {
            m_game.record().spin.held = {};
            m_game.record().offers = OfferRecords{};
            m_game.game().exchange = ExchangeChoice{ true, play.exchangeKind, play.exchangePrize };
            enter(PlayState::FeatureAward);
            return;
        }
        m_state = PlayState::Win;
        m_win.resume(play);
        return;
    case PlayStep::Feature:
        snapReelsTo(reels, play.stops.data());
        m_state = PlayState::FeatureAward;
        m_featureAward.resume(play);
        return;
    default:
        enter(PlayState::NewPlay);
        return;
    }
}

void PlayMachine::settleOnQuit()
{
    PlayKeeper& keeper = m_game.keeper();
    if (!keeper.isPlayInProgress())
        return;
    ShellLink& shell = m_game.shell();
    const auto deadline = std::chrono::steady_clock::now() + kStakeAnswerWait;
    while (!shell.isPlayStartAcknowledged() && shell.isLinkUp() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (keeper.current().step == PlayStep::StakeOut) {
        // Unanswered, the stake may still have been taken: the next start asks the shell.
        if (!shell.isPlayStartAcknowledged())
            return;
        if (shell.values().playId.load() < 0) {
            keeper.dropPlay();
            return;
        }
        takeStake(m_game, shell.values().playId.load());
    }
    if (keeper.current().step != PlayStep::Ended) {
        // In EndOfPlay the play's win is awarded already; before it, the rule says what is owed.
        const OwedWin owed = m_state == PlayState::EndOfPlay ? OwedWin{} : keeper.owed();
        if (owed.amount > 0)
            m_game.cycles().awardWin(owed.amount, owed.kind, owed.index);
        m_game.cycles().endOfPlay();
        keeper.ending();
    }
    shell.endPlay();
}

void PlayMachine::enter(PlayState next)
{
    m_state = next;
    switch (next) {
    case PlayState::Idle:          m_idle.enter(); break;
    case PlayState::Starting:      m_starting.enter(); break;
    case PlayState::Spinning:      m_spinning.enter(); break;
    case PlayState::Nudging:       m_nudging.enter(); break;
    case PlayState::BonusNudges:   m_bonusNudges.enter(); break;
    case PlayState::EndOfPlay:     m_endOfPlay.enter(); break;
    case PlayState::NoCredit:      m_noCredit.enter(); break;
    case PlayState::RepeatChance:  m_repeatChance.enter(); break;
    case PlayState::Win:           m_win.enter(); break;
    case PlayState::FeatureAward:  m_featureAward.enter(); break;
    case PlayState::TrailBonus:    m_trailBonus.enter(); break;
    case PlayState::TorbelleBonus: m_torbelleBonus.enter(); break;
    case PlayState::CashGrab:      m_cashGrab.enter(); break;
    case PlayState::LootShoot:     m_lootShoot.enter(); break;
    default:                       break;   // NewPlay does all its work in its one step
    }
}
