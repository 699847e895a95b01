// Plays as the game went through them, state change by state change.
#include "PlayWatch.h"

#include "app/GameContext.h"
#include "app/play/PlayMachine.h"
#include "engine/CClock.h"
#include "journal/CJournal.h"

// Rebuilds each play from the outside, by watching the machine's state and the journal's cash
// totals. observe runs after each stepped frame and acts only when the state differs from the last
// one seen; onChange then books the money moved since the previous change, opens a play on a
// stake, notes wins and features, and closes the play when NewPlay is reached. finish closes a
// play that the session's end cut short.
void PlayWatch::observe(GameContext& game, const PlayMachine& machine)
{
    if (m_startMicros < 0)
        m_startMicros = CClock::nowMicros();
    const PlayState now = machine.state();
    if (static_cast<int>(now) == m_previous)
        return;
    const PlayState before = static_cast<PlayState>(m_previous);
    m_previous = static_cast<int>(now);
    onChange(game, machine, before, now);
}

// Money moves only as the state changes: the stake as Idle or the repeat chance hands on, a
// win as the win or the feature award ends.
void PlayWatch::onChange(GameContext& game, const PlayMachine& machine, PlayState from, PlayState to)
{
    const std::int32_t cashIn = CJournal::get().value("CashIn");
    const std::int32_t cashOut = CJournal::get().value("CashOut");
    // Unsigned subtraction keeps the difference right when a total wraps: from 2147483647 to
    // -2147483599 is a stake of 50.
    const auto staked = static_cast<std::int32_t>(static_cast<std::uint32_t>(cashIn) - static_cast<std::uint32_t>(m_cashInSeen));
    const auto won = static_cast<std::int32_t>(static_cast<std::uint32_t>(cashOut) - static_cast<std::uint32_t>(m_cashOutSeen));
    m_cashInSeen = cashIn;
    m_cashOutSeen = cashOut;
    // Wins are booked before a new stake, because begin clears the result and the money belongs to
    // the play still open.
    if (m_open && won > 0)
        m_current.win += won;
    if (staked > 0)
        begin(staked, from == PlayState::RepeatChance);
    if (!m_open)
        return;
    const PlayRecord& record = game.record();
    switch (to) {
    case PlayState::Win:
        // Once a win index is recorded, a later return to Win in the same play leaves it and the
        // line win alone.
        if (m_current.winIndex < 0) {
            m_current.lineWin = record.lineResult.value;
            m_current.winIndex = record.lineResult.winIndex;
        }
        break;
    case PlayState::FeatureAward:
        if (from == PlayState::Win)
            m_current.source = WinSource::Exchange;
        break;
    case PlayState::TrailBonus:
        m_current.trailBonus = true;
        break;
    case PlayState::CashGrab:
    case PlayState::LootShoot:
    case PlayState::TorbelleBonus:
        m_current.featureKind = game.game().feature.kind;
        m_current.featurePrize = game.game().feature.prize;
        break;
    case PlayState::NewPlay:
        end(game);
        break;
    default:
        break;
    }
    (void)machine;
}

void PlayWatch::begin(int stake, bool repeat)
{
    m_open = true;
    m_current = PlayResult{};
    m_current.play = ++m_plays;
    m_current.stake = stake;
    m_current.source = repeat ? WinSource::Repeat : WinSource::Nothing;
}

void PlayWatch::end(GameContext& game)
{
    m_open = false;
    PlayResult& p = m_current;
    // A source set on the way, Repeat or Exchange, stands; otherwise a feature outranks a line
    // win.
    if (p.source == WinSource::Nothing)
        p.source = p.featureKind >= 0 ? WinSource::Feature : p.winIndex >= 0 ? WinSource::Reel : WinSource::Nothing;
    const std::array<int, kReelCount> stops = game.rules().currentStops();
    p.stops = stops;
    p.trail = game.record().trail.position;
    // Counted from the first observed frame, not from the play's own start.
    p.endMicros = CClock::nowMicros() - m_startMicros;
    m_sink(p);
}

void PlayWatch::finish(GameContext& game)
{
    if (!m_open)
        return;
    // Picks up a payout made since the last state change, which onChange has not seen.
    m_current.win += static_cast<std::int32_t>(static_cast<std::uint32_t>(CJournal::get().value("CashOut")) -
                                               static_cast<std::uint32_t>(m_cashOutSeen));
    end(game);
}
