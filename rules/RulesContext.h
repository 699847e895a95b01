// What every rules component works on: the play record, the reels, the generator, the meters,
// the game settings and the shell, with the thin calls into each kept in one place.
#pragma once

#include "engine/CRandom.h"
#include "journal/CJournal.h"
#include "rules/PlayRecord.h"
#include "rules/ReelSet.h"
#include "rules/WinPlan.h"
#include "settings/CGameSettings.h"

#include <array>
#include <cstdint>

class IRulesPresentation;
class IShellMoney;

class RulesContext {
public:
    RulesContext(PlayRecord& record, ReelSet& reels, CRandom& random, CJournal& journal,
                 CGameSettings& settings, IShellMoney& shell, IRulesPresentation* presentation = nullptr);

    PlayRecord& record() { return m_record; }
    ReelSet& reels() { return m_reels; }
    CGameSettings& settings() { return m_settings; }
    CJournal& journal() { return m_journal; }
    IShellMoney& shell() { return m_shell; }
    IRulesPresentation* presentation() { return m_presentation; }

    // The generator every rules draw uses (the engine's in the game, a machine's own in the simulator).
    std::uint32_t random(std::uint32_t n) { return m_random.random(n); }
    bool chance(int percent) { return m_random.chance(percent); }
    template <std::size_t N> std::array<std::uint32_t, N> randomEach(std::uint32_t n) { return m_random.randomEach<N>(n); }

    // Meters, by name or looked up once.
    void count(const char* element, const char* entry = nullptr);
    void add(const char* element, const char* entry, std::int32_t amount);
    void count(JournalMeter& meter) { m_journal.update(JournalOp::Add, meter, 1); }
    void add(JournalMeter& meter, std::int32_t amount) { m_journal.update(JournalOp::Add, meter, amount); }

    /// The play stake: the game settings' price of play of the first variant.
    int playStake() const { return m_settings.price(0); }
    void setPlayStake(int stake);
    int jackpotValue() const { return jackpotValueFor(playStake()); }
    const WinPlan* winPlan() const { return winPlanFor(playStake()); }
    int stakeIndex() const { return stakeIndexOf(playStake()); }

    /// The three stops on the line now.
    std::array<int, kReelCount> currentStops() const { return { m_reels.stopOf(0), m_reels.stopOf(1), m_reels.stopOf(2) }; }
    /// The code of a stop (-1: the stop on the line now).
    int codeAt(int reel, int stop) const { return m_reels.codeAt(reel, stop); }
    /// Evaluates the given stops, or the reels' present stops when stops is null.
    bool evaluateLine(const int* stops, WinInfo* out);
    /// The Bet Up button: the next selected stake, then the panel and the buttons redrawn.
    void betUp();

private:
    PlayRecord& m_record;
    ReelSet& m_reels;
    CRandom& m_random;
    CJournal& m_journal;
    CGameSettings& m_settings;
    IShellMoney& m_shell;
    IRulesPresentation* m_presentation;
};
