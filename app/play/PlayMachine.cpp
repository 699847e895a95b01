// The play machine: entry of the half, one step a frame, and the states' entry work.
#include "app/play/PlayMachine.h"

#include "app/GameContext.h"
#include "engine/CEngine.h"
#include "graphics/CInputs.h"

#include <array>

namespace {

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

void PlayMachine::settleOnQuit()
{
    switch (m_state) {
    case PlayState::NewPlay:
    case PlayState::Idle:
    case PlayState::NoCredit:
    case PlayState::RepeatChance:
    case PlayState::Count:
        return;   // no play is open
    case PlayState::Win: {
        // The line's win as it stands on the ladder now.
        const WinInfo& line = m_game.record().lineResult;
        if (line.value > 0)
            m_game.cycles().awardWin(line.value, kAwardReel, line.winIndex);
        break;
    }
    case PlayState::FeatureAward:
    case PlayState::CashGrab:
    case PlayState::LootShoot:
    case PlayState::TorbelleBonus: {
        // Everything the features counted out onto the bank display so far.
        const int counted = m_game.flags().bankWinFigure;
        if (counted > 0)
            m_game.cycles().awardWin(counted, kAwardFeature, m_game.game().feature.kind);
        break;
    }
    default:
        break;   // a spin or a nudge: nothing won yet, or paid already
    }
    m_game.shell().endPlay();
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
