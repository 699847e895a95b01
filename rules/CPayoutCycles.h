// The payout control: cycles of 2000 plays with a reel bank and a feature bank each, the
// pacing tests the offers ask, and the bookkeeping at the start and end of every play.
#pragma once

#include "journal/CJournal.h"
#include "rules/WinPlan.h"
#include "settings/CGameSettings.h"

#include <array>
#include <cstdint>
#include <vector>

class CSavedVariables;
class RulesContext;

/// One cycle, as saved: six little-endian int32.
struct CycleRecord {
    std::int32_t length = 0;          // plays in the cycle
    std::int32_t played = 0;
    std::int32_t reelBankStart = 0;
    std::int32_t reelBank = 0;        // pence; may go negative
    std::int32_t jackpotsLeft = 0;
    std::int32_t featureBank = 0;     // pence; may go negative
};
static_assert(sizeof(CycleRecord) == 24);

struct CycleState {
    std::int32_t cycleCount = 0;
    std::int32_t currentCycle = 0;
    std::array<CycleRecord, 4> cycles{};
};
static_assert(sizeof(CycleState) == 104);

/// Award kinds of awardWin.
enum AwardKind : int { kAwardReel = 1, kAwardFeature = 2 };

inline constexpr int kCyclePlays = 2000;
/// The stake the prizes fixed in pence are sized for: a play at another stake scales them.
inline constexpr int kPrizeStake = 50;

/// A play's weight in base-stake plays: its stake over the base stake that budgets the cycles.
struct StakeWeight {
    int stake = 1;
    int base = 1;
};

class CPayoutCycles {
public:
    explicit CPayoutCycles(RulesContext& context);

    /// Clears the offers, picks new resting stops and budgets four fresh cycles from the shell's
    /// return percentage and base stake; then saves the journal and settings when asked to.
    void resetCycles();
    int cyclePercentDone() const;
    bool featureDue();
    /// -1 asks whether any reel win is due; 11 whether the jackpot may be given.
    bool reelWinDue(int winIndex);
    bool canAfford(int amount, int winIndex) const;
    /// kind 1: reel win of win index `index`; kind 2: feature prize of feature `index`.
    void awardWin(int amount, int kind, int index);
    /// Makes the selected stake the play stake and asks the shell to take it; whether it was sent.
    bool startOfPlay();
    /// Counts and charges the play once the shell has taken its stake: a stake it refused is no
    /// play for the journal's plays and CashIn nor for the "Game" statistic.
    void playTaken();
    /// Advances the cycles by the play's weight in base-stake plays (a 200p play at base 50 is
    /// four); at a cycle's end carries what is left into the next.
    void endOfPlay();
    /// The prize offered when a win is exchanged (mode 0 or 1).
    int exchangeValue(int mode, int base);

    /// A prize amount fixed in pence (trail prizes, exchange values, the fall-back feature),
    /// scaled by the play stake over kPrizeStake. The budget of a play is in proportion to its
    /// stake and features come at about the same rate at every stake, so only prizes in
    /// proportion to the stake spend the feature bank; at base 50 this is the play's weight.
    int scaledPence(int pence) const;
    /// Cycles completed since this object was made (the simulator's per-cycle figures).
    std::int64_t cyclesCompleted() const { return m_cyclesCompleted; }

    CycleState& state() { return m_state; }
    CycleState& initialState() { return m_initial; }
    const CycleState& state() const { return m_state; }
    CycleRecord& current() { return m_state.cycles[static_cast<std::size_t>(currentIndex())]; }
    const CycleRecord& current() const { return m_state.cycles[static_cast<std::size_t>(currentIndex())]; }
    std::array<std::int32_t, 3>& restingStops() { return m_restingStops; }

    /// Registers the resting stops, the live state and the initial copy, in that order (the
    /// identity triple that follows them belongs to the settings).
    void registerSavedBlocks(CSavedVariables& saved);
    /// Whether resetCycles saves the journal and settings (the game does; simulated machines don't).
    void setSaveOnReset(bool save) { m_saveOnReset = save; }

    /// Makes this object's resetCycles the reset action of the "Game" statistic.
    void installAsResetAction();

private:
    /// The play stake's weight; 1 when either stake is unknown.
    StakeWeight stakeWeight() const;
    int currentIndex() const;
    bool jackpotAllowed() const;
    void chooseRestingStops();
    void payReelWin(int amount, int winIndex);
    void payFeature(int amount, int feature);
    void advanceOnePlay();
    void applyCarry(std::int32_t carryReel, std::int32_t carryFeature);

    /// The share of a bank spent, kept for the last pair of amounts asked: banks change only
    /// when something is paid, and the pacing asks every play.
    class BankShare {
    public:
        int spent(std::int32_t now, std::int32_t start);

    private:
        std::int32_t m_now = 0;
        std::int32_t m_start = 0;
        int m_spent = 100;   // of an empty bank
    };
    // Longer cycles (only a damaged or foreign save has them) are worked out each time.
    static constexpr std::int32_t kDoneTableMaxLength = 1 << 16;

    RulesContext& m_context;
    CycleState m_state;
    CycleState m_initial;
    std::array<std::int32_t, 3> m_restingStops{};
    bool m_saveOnReset = true;
    // Stake money not yet worth a whole base-stake play. Not saved: at most one base-stake
    // play of pacing is lost when the game restarts, and no money.
    std::int64_t m_progressPence = 0;
    std::int64_t m_cyclesCompleted = 0;
    mutable std::int32_t m_doneLength = 0;
    mutable std::vector<std::uint8_t> m_doneTable;   // cyclePercentDone by plays done, for m_doneLength
    BankShare m_featureSpent;
    BankShare m_reelSpent;

    // What every play and every win counts, looked up once.
    GameStatistic m_gameStatistic;     // "Game": the wins paid
    GameStatistic m_mainStatistic;     // "Main": the band of the plays' level
    JournalMeter m_totalPlays{ "Total Game Plays" };
    std::array<JournalMeter, 10> m_levelPlays{};   // "Game Plays" by band
    JournalMeter m_cashIn{ "CashIn" };
    JournalMeter m_cashOut{ "CashOut" };
    std::array<JournalMeter, kWinRows> m_reelWins{};   // "ReelWins" by win index
};
