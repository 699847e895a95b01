// One headless machine playing the money-touching part of the in-credit flow, play after play:
// offers, the start of the spin, the decision, reels settled at once, trail, nudges, awards.
#pragma once

#include "engine/CRandom.h"
#include "journal/CJournal.h"
#include "rules/COffers.h"
#include "rules/COutcome.h"
#include "rules/CPayoutCycles.h"
#include "rules/CSimulatedShell.h"
#include "rules/PlayRecord.h"
#include "rules/ReelSet.h"
#include "rules/RulesContext.h"
#include "settings/CGameSettings.h"

#include <cstdint>
#include <vector>

enum class PaidAs { Nothing, Reel, Feature };

/// What one play did, as the trace reports it.
struct SimulatedPlay {
    std::int64_t play = 0;          // 1 for the first play
    int stake = 0;
    ReelStops stops{};              // after nudges
    const char* offer = nullptr;    // the offer armed for the play, or null
    int winIndex = -1;              // the line's win, -1 when the line lost
    int value = 0;                  // pence paid
    PaidAs kind = PaidAs::Nothing;
    int trail = 0;                  // the trail position when the reels rested
};

struct SimulatorOptions {
    int stake = 50;
    float returnPercentage = 78.0f;
    int baseStake = 50;             // the shell's first stake, which budgets the cycles
    std::uint32_t seed = 1;
};

class CPlaySimulator {
public:
    /// With shell, the machine's money goes through it (the game's shell link, say) instead of
    /// the built-in shell that never runs out of money.
    explicit CPlaySimulator(const SimulatorOptions& options, IShellMoney* shell = nullptr);

    /// Plays one play and reports it.
    SimulatedPlay playOne();

    std::int64_t plays() const { return m_plays; }
    std::int64_t staked() const { return m_staked; }
    std::int64_t paidReel() const { return m_paidReel; }
    std::int64_t paidFeature() const { return m_paidFeature; }
    /// The measured return in per cent of every completed cycle, in order.
    const std::vector<double>& cycleReturns() const { return m_cycleReturns; }

    CJournal& journal() { return m_journal; }
    CGameSettings& settings() { return m_settings; }
    CPayoutCycles& cycles() { return m_cycles; }
    PlayRecord& record() { return m_record; }
    ReelSet& reels() { return m_reels; }
    COutcome& outcome() { return m_outcome; }
    COffers& offers() { return m_offers; }
    RulesContext& context() { return m_context; }
    CRandom& random() { return m_random; }
    CSimulatedShell& shell() { return m_shell; }

private:
    const char* armedOffer() const;
    void startNewPlay();
    /// The codes on the line now.
    ReelCodes lineCodes() const;
    /// The nudge phase, when the spin came with nudges; true when it did.
    bool takeNudges();
    void nudgeReel(int reel);
    void payLine(const WinInfo& line);
    void payFeature();
    void finishCycleFigures(bool cycleEnded);

    SimulatorOptions m_options;
    CRandom m_random;
    CJournal m_journal;
    CGameSettings m_settings;
    CSimulatedShell m_shell;
    ReelSet m_reels;
    PlayRecord m_record;
    RulesContext m_context;
    CPayoutCycles m_cycles;
    COutcome m_outcome;
    COffers m_offers;

    SimulatedPlay m_current;
    std::int64_t m_plays = 0;
    std::int64_t m_staked = 0;
    std::int64_t m_paidReel = 0;
    std::int64_t m_paidFeature = 0;
    std::int64_t m_cycleStaked = 0;
    std::int64_t m_cyclePaid = 0;
    std::vector<double> m_cycleReturns;

    // What every play counts, looked up once.
    JournalMeter m_winningGames{ "Winning Game" };
    JournalMeter m_reelWinningGames{ "Reel Winning Game" };
    JournalMeter m_featureWinningGames{ "Feature Winning Game" };
    JournalMeter m_losingGames{ "Losing Game" };
};
