// The play state machine of the in-credit half: one state a frame, from the set-up of a play
// through spin, nudges, win, gamble and features to the report of the play's end.
#pragma once

#include "app/features/CashGrabState.h"
#include "app/features/FeatureAwardState.h"
#include "app/features/LootShootState.h"
#include "app/features/TorbelleBonusState.h"
#include "app/features/TrailBonusState.h"
#include "app/play/BonusNudgesState.h"
#include "app/play/EndOfPlayState.h"
#include "app/play/IdleState.h"
#include "app/play/NewPlayState.h"
#include "app/play/NoCreditState.h"
#include "app/play/NudgingState.h"
#include "app/play/PlayInput.h"
#include "app/play/RepeatChanceState.h"
#include "app/play/SpinningState.h"
#include "app/play/StartingState.h"
#include "app/play/WinState.h"

class GameContext;
struct StoredPlay;

enum class PlayState : int {
    NewPlay,         // the set-up before every play; chooses Idle, NoCredit or RepeatChance
    Idle,            // waits for the player's buttons and Start
    Starting,        // the short pause after Start and the shell's answer to the stake, then the spin
    Spinning,        // waits for the reels to rest, then evaluates the line and branches
    Nudging,         // waits for a nudge or for the player to take the win
    BonusNudges,     // the jingle before a bonus nudge
    EndOfPlay,       // waits until the play's end has gone to the shell
    NoCredit,        // too little money to play: leaves the half after 2 s unless money comes
    RepeatChance,    // after a jackpot: the chance to win it again
    Win,             // the win's presentation, gamble, exchange and collect
    FeatureAward,    // the feature's choice and payout
    TrailBonus,      // the trail bonus pick when the trail stops on 4
    CashGrab,        // the Dode Vudu feature
    LootShoot,       // the Rovi Diraz feature
    TorbelleBonus,   // the Torbelle bonus feature
    Count
};

/// The state's name as the code spells it ("NewPlay"), for test messages and traces.
const char* playStateName(PlayState state);

class PlayMachine {
public:
    explicit PlayMachine(GameContext& game);

    /// The half's entry: false when the shell reports no money at all (the half returns at once).
    bool begin();
    /// One frame: the input lines, the inactivity guard, one step. False once the half is over.
    bool stepFrame();
    /// The half's entry with a play a power cut (or a lost link) interrupted: the play goes on
    /// where it was last kept, and the glass says so.
    void beginResumed(const StoredPlay& play);
    /// The quit flag ended the half in the middle of a play: pays what the play owes the player
    /// by the settlement rule and reports the play's end, so a decided win is never lost.
    void settleOnQuit();

    PlayState state() const { return m_state; }
    const WinState& win() const { return m_win; }
    const FeatureAwardState& featureAward() const { return m_featureAward; }
    const TrailBonusState& trailBonus() const { return m_trailBonus; }
    const TorbelleBonusState& torbelleBonus() const { return m_torbelleBonus; }
    const CashGrabState& cashGrab() const { return m_cashGrab; }
    const LootShootState& lootShoot() const { return m_lootShoot; }

private:
    PlayState step();
    void enter(PlayState next);
    void restoreGameFields(const StoredPlay& play);
    void resumeStep(const StoredPlay& play);

    GameContext& m_game;
    PlayInput m_input;
    PlayState m_state = PlayState::NewPlay;
    bool m_leaving = false;   // the half is over: too little money for 2 s

    NewPlayState m_newPlay;
    IdleState m_idle;
    StartingState m_starting;
    SpinningState m_spinning;
    NudgingState m_nudging;
    BonusNudgesState m_bonusNudges;
    EndOfPlayState m_endOfPlay;
    NoCreditState m_noCredit;
    RepeatChanceState m_repeatChance;
    WinState m_win;
    FeatureAwardState m_featureAward;
    TrailBonusState m_trailBonus;
    TorbelleBonusState m_torbelleBonus;
    CashGrabState m_cashGrab;
    LootShootState m_lootShoot;
};

inline PlayState PlayMachine::step()
{
    switch (m_state) {
    case PlayState::NewPlay:       return m_newPlay.step();
    case PlayState::Idle:          return m_idle.step();
    case PlayState::Starting:      return m_starting.step();
    case PlayState::Spinning:      return m_spinning.step();
    case PlayState::Nudging:       return m_nudging.step();
    case PlayState::BonusNudges:   return m_bonusNudges.step();
    case PlayState::EndOfPlay:     return m_endOfPlay.step();
    case PlayState::NoCredit:      return m_noCredit.step();
    case PlayState::RepeatChance:  return m_repeatChance.step();
    case PlayState::Win:           return m_win.step();
    case PlayState::FeatureAward:  return m_featureAward.step();
    case PlayState::TrailBonus:    return m_trailBonus.step();
    case PlayState::CashGrab:      return m_cashGrab.step();
    case PlayState::LootShoot:     return m_lootShoot.step();
    case PlayState::TorbelleBonus: return m_torbelleBonus.step();
    case PlayState::Count:         break;
    }
    return PlayState::NewPlay;
}
