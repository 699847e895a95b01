// The game's one context: the play record, the rules, the reels, the shell link and the
// presentation. The game start makes it; the halves of the main cycle and every state work on it.
#pragma once

#include "app/CShellMoney.h"
#include "app/PlayKeeper.h"
#include "app/cycle/InactivityGuard.h"
#include "presentation/PresentationContext.h"
#include "presentation/WinPlanPanel.h"
#include "rules/COffers.h"
#include "rules/COutcome.h"
#include "rules/CPayoutCycles.h"
#include "rules/PlayRecord.h"
#include "rules/ReelSet.h"
#include "rules/RulesContext.h"
#include "settings/CSavedVariables.h"
#include "shell/ShellLink.h"

#include <array>
#include <memory>

/// The feature to be played and paid: its total, kind (-1 none), prize and the parts it is split into.
struct FeatureRecord {
    int total = 0;                      // won so far over the parts played
    int kind = -1;                      // FeatureKind; -1 none
    int prize = 0;                      // the planned prize of the whole award
    std::array<int, 4> partPrizes{};    // the planned prize of each part (pence)
    int repeats = 0;                    // parts still to come after the current one
    int partIndex = 0;                  // the part being played
    int partWin = 0;                    // the win of the part just played
};

/// The exchange a gamble took, for the feature award: the feature kind (0 or 1) and its prize.
struct ExchangeChoice {
    bool taken = false;
    int kind = 0;
    int prize = 0;
};

/// The game's own play fields, beside the rules' PlayRecord. Start values as the scene set-up gives them.
struct GameRecord {
    int repeatPending = 0;                 // 1 after a jackpot: the next play offers the repeat chance
    std::array<int, 2> jackpotRepeat{};    // the jackpot repeat pair (cleared: both 0)
    int nudgeHintCount = 0;                // the nudges given to the player
    WinInfo nudgeHint;                     // the best win those nudges reach
    FeatureRecord feature;
    ExchangeChoice exchange;
    int lastTorbelleScript = -1;           // the script the last Torbelle bonus played, never drawn twice in a row
};

class GameContext {
public:
    /// Wires the rules and the presentation to a created shell link (the link lives as long as
    /// this), and registers the saved variables (resting stops, payout cycles, identity triple)
    /// and the cycles' reset action; the destructor takes the registration back.
    GameContext(std::unique_ptr<ShellLink> shell, ReelThread reelThread = ReelThread::Run);
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    ShellLink& shell() { return *m_shell; }
    RulesContext& rules() { return m_rules; }
    CPayoutCycles& cycles() { return m_cycles; }
    COutcome& outcome() { return m_outcome; }
    COffers& offers() { return m_offers; }
    PlayRecord& record() { return m_record; }
    GameRecord& game() { return m_game; }
    ReelSet& reels() { return m_reels; }
    ScreenFlags& flags() { return m_flags; }
    /// The shell's return percentage, first stake and first prize of the last run, as saved.
    SavedIdentity& identity() { return m_identity; }
    InactivityGuard& inactivity() { return m_inactivity; }
    /// The play in progress and the recent plays, as "Play.dat" keeps them.
    PlayKeeper& keeper() { return m_keeper; }

private:
    std::unique_ptr<ShellLink> m_shell;
    CShellMoney m_money;
    PlayRecord m_record;
    GameRecord m_game;
    ReelSet m_reels;
    ScreenFlags m_flags;
    CGamePresentation m_presentation;
    RulesContext m_rules;
    CPayoutCycles m_cycles;
    COutcome m_outcome;
    COffers m_offers;
    SavedIdentity m_identity;
    InactivityGuard m_inactivity;
    PlayKeeper m_keeper{ *this };
    PresentationContext m_view;
};
