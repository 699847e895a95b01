// Payout cycles and banks.
#include "rules/CPayoutCycles.h"

#include "journal/CJournal.h"
#include "rules/IRulesPresentation.h"
#include "rules/IShellMoney.h"
#include "rules/PayoutTables.h"
#include "rules/ReelStrips.h"
#include "rules/RulesContext.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr std::array<const char*, 3> kFeatureElements{ "CashGrab", "LootShoot", "Torbelle" };
constexpr std::array<const char*, 10> kLevelNames{
    "Level0", "Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7", "Level8", "Level9",
};

// The action is a plain function that receives only a name, so the object it works on is kept
// here: null until installAsResetAction runs, then the last object installed.
CPayoutCycles* s_resetTarget = nullptr;

void resetInstalledCycles(const char* /*name*/)
{
    if (s_resetTarget)
        s_resetTarget->resetCycles();
}

/// truncate(part / whole * 100); 0 for an empty whole. Saved states come from disk, so the
/// ratio is kept within int range before it is truncated.
int percentOf(std::int32_t part, std::int32_t whole)
{
    if (whole <= 0)
        return 0;
    // Worked in double because part * 100 could overflow 32 bits. 1500 of 2000 gives 75, and -50
    // of 1000 gives -5, as the cast truncates toward zero.
    const double ratio = std::clamp(static_cast<double>(part) / static_cast<double>(whole) * 100.0, -1e9, 1e9);
    return static_cast<int>(ratio);
}

/// 100 - truncate(now / start * 100): the share of a bank already spent.
int percentSpent(std::int32_t now, std::int32_t start)
{
    // The result can leave 0..100: a bank topped up from 1000 to 1200 gives -20, one overdrawn to
    // -100 gives 110, and a start of 0 gives 100.
    return 100 - percentOf(now, start);
}

/// Money sums of two banks, kept within the saved 32-bit fields instead of wrapping.
std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::uint32_t nonNegative(int n)
{
    // A negative bound converted to unsigned would become a huge one: -1 would turn into
    // 4294967295.
    return n > 0 ? static_cast<std::uint32_t>(n) : 0u;
}

} // namespace

CPayoutCycles::CPayoutCycles(RulesContext& context)
    : m_context(context)
    , m_gameStatistic(context.settings().findStatistic("Game"))
    , m_mainStatistic(context.settings().findStatistic("Main"))
{
    for (std::size_t band = 0; band < m_levelPlays.size(); ++band)
        m_levelPlays[band] = JournalMeter{ "Game Plays", kLevelNames[band] };
    for (std::size_t row = 0; row < m_reelWins.size(); ++row)
        m_reelWins[row] = JournalMeter{ "ReelWins", winRowName(static_cast<int>(row)) };
}

void CPayoutCycles::installAsResetAction()
{
    s_resetTarget = this;
    CGameSettings::setResetAction(StatisticReset::Cycles, &resetInstalledCycles);
}

void CPayoutCycles::registerSavedBlocks(CSavedVariables& saved)
{
    saved.addBlock(m_restingStops);
    saved.addBlock(m_state);
    saved.addBlock(m_initial);
}

int CPayoutCycles::currentIndex() const
{
    // The index may come from a save, so one outside the four cycles falls back to the first;
    // current() subscripts the array without a check of its own.
    const int index = m_state.currentCycle;
    return index >= 0 && index < static_cast<int>(m_state.cycles.size()) ? index : 0;
}

void CPayoutCycles::chooseRestingStops()
{
    for (int reel = 0; reel < kReelCount; ++reel) {
        const ReelStrip& strip = kReelStrips[static_cast<std::size_t>(reel)];
        int stop = 0;
        // Draws until the stop carries no trail number and differs from the stop of the reel
        // before it. Only neighbours are compared, so 4, 9, 4 can pass.
        do {
            stop = static_cast<int>(m_context.random(15));
        } while (trailNumberOf(strip[static_cast<std::size_t>(stop)]) != 0 ||
                 (reel > 0 && stop == m_restingStops[static_cast<std::size_t>(reel - 1)]));
        m_restingStops[static_cast<std::size_t>(reel)] = stop;
    }
}

void CPayoutCycles::resetCycles()
{
    m_context.record().offers = OfferRecords{};
    chooseRestingStops();
    m_state = CycleState{};
    m_initial = CycleState{};
    m_state.cycleCount = 4;
    m_state.currentCycle = 0;
    const float percent = m_context.shell().returnPercentage();
    for (std::size_t i = 0; i < m_state.cycles.size(); ++i) {
        CycleRecord& cycle = m_state.cycles[i];
        cycle.length = kCyclePlays;
        const auto turnover = static_cast<float>(m_context.shell().baseStake() * cycle.length);
        const auto budget = static_cast<float>(percent / 100.0 * turnover);
        // The budget is cut to whole pence before it is split. At 90 percent and a base stake of
        // 50 the turnover is 100000 and the budget 90000; a reel percentage of 70 would give
        // 63000, leaving 27000 for the feature bank.
        const auto reelShare = static_cast<std::int32_t>(std::trunc(budget) / 100.0 * kReelBankPercent);
        cycle.reelBankStart = reelShare;
        cycle.reelBank = reelShare;
        cycle.featureBank = static_cast<std::int32_t>(budget - static_cast<float>(reelShare));
        cycle.played = 0;
        cycle.jackpotsLeft = kJackpotsPerCycle[i];
    }
    // Copied once the four cycles are filled: the copy refills the state after the last cycle and
    // gives featureDue the starting feature bank, which CycleRecord does not hold.
    m_initial = m_state;
    if (m_saveOnReset) {
        m_context.journal().save();
        m_context.settings().save();
    }
}

int CPayoutCycles::cyclePercentDone() const
{
    const CycleRecord& cycle = current();
    // Every play asks this once or twice: the shares of a cycle of that length are worked out
    // once, each as percentOf gives it (a double's rounding is not an integer division's).
    if (cycle.length != m_doneLength) {
        m_doneLength = cycle.length;
        m_doneTable.clear();
        if (cycle.length > 0 && cycle.length <= kDoneTableMaxLength)
            for (std::int32_t played = 0; played < cycle.length; ++played)
                m_doneTable.push_back(static_cast<std::uint8_t>(std::clamp(percentOf(played, cycle.length), 0, 99)));
    }
    if (cycle.played >= 0 && static_cast<std::size_t>(cycle.played) < m_doneTable.size())
        return m_doneTable[static_cast<std::size_t>(cycle.played)];
    // Reached when the table has no entry for played, such as a negative count from a save.
    // Callers turn the result into a band of their odds tables, and the limit of 99 keeps 2000
    // plays of 2000 from opening one more band.
    return std::clamp(percentOf(cycle.played, cycle.length), 0, 99);
}

int CPayoutCycles::BankShare::spent(std::int32_t now, std::int32_t start)
{
    if (now != m_now || start != m_start) {
        m_now = now;
        m_start = start;
        m_spent = percentSpent(now, start);
    }
    return m_spent;
}

bool CPayoutCycles::featureDue()
{
    const CycleRecord& cycle = current();
    if (cycle.featureBank <= kFeatureDueBankAbove)
        return false;
    const int done = cyclePercentDone();
    const int odds = kFeatureDueOdds[static_cast<std::size_t>(done / kDueOddsBandPercent)];
    if (static_cast<int>(m_context.random(100)) >= odds)
        return false;
    // Odds of 100 skip the pacing below, so in such a band the size of the bank is the only other
    // condition.
    if (odds == 100)
        return true;
    const int spent = m_featureSpent.spent(cycle.featureBank, m_initial.cycles[static_cast<std::size_t>(currentIndex())].featureBank);
    // Both shares are compared in whole steps, so spending may run ahead of the plays within a
    // step. With a step of 10, 31 percent done and 38 spent passes as 3 against 3, while 41 spent
    // fails as 3 against 4.
    return done / kFeaturePacingStepPercent >= spent / kFeaturePacingStepPercent;
}

// The bank is budgeted in base-stake plays and a play counts stake / base of them, so the
// jackpot is weighed on the same scale: a 40000p jackpot at 200p over base 50 weighs 10000p, as
// the 10000p jackpot of a 50p play does. Weighed in whole pence, no bank would ever reach the
// jackpot of the highest stake.
bool CPayoutCycles::jackpotAllowed() const
{
    const CycleRecord& cycle = current();
    const StakeWeight weight = stakeWeight();
    const std::int64_t weighedJackpot = std::int64_t{ m_context.jackpotValue() } * weight.base / weight.stake;
    if (cycle.jackpotsLeft <= 0 || cycle.reelBank <= weighedJackpot || cycle.reelBankStart <= 0)
        return false;
    return percentOf(cycle.reelBank, cycle.reelBankStart) > kJackpotBankPercentAbove;
}

bool CPayoutCycles::reelWinDue(int winIndex)
{
    if (winIndex == kRowJackpot)
        return jackpotAllowed();
    const CycleRecord& cycle = current();
    if (cycle.reelBank < kReelWinBankFloor)
        return false;
    const int done = cyclePercentDone();
    const int odds = kReelWinDueOdds[static_cast<std::size_t>(done / kDueOddsBandPercent)];
    if (static_cast<int>(m_context.random(100)) >= odds)
        return false;
    // Unlike in featureDue, odds of 100 still leave this pacing test to pass.
    return done / kReelWinPacingStepPercent >= m_reelSpent.spent(cycle.reelBank, cycle.reelBankStart) / kReelWinPacingStepPercent;
}

bool CPayoutCycles::canAfford(int amount, int winIndex) const
{
    if (winIndex == kRowJackpot)
        return jackpotAllowed();
    if (winIndex < 0 || winIndex > kRowAllCash)
        return false;
    return current().reelBank >= amount;
}

void CPayoutCycles::awardWin(int amount, int kind, int index)
{
    if (amount < 1 || amount > m_context.jackpotValue()) {
        m_context.count("Invalid GameWin");
        return;
    }
    m_context.settings().add(m_gameStatistic, static_cast<float>(amount));
    m_context.shell().addWin(amount);
    if (IRulesPresentation* presentation = m_context.presentation())
        presentation->clearBankWinFigure();
    m_context.add(m_cashOut, amount);
    if (kind == kAwardReel)
        payReelWin(amount, index);
    else if (kind == kAwardFeature)
        payFeature(amount, index);
}

void CPayoutCycles::payReelWin(int amount, int winIndex)
{
    CycleRecord& cycle = current();
    if (winIndex >= 0 && winIndex < kWinRows)
        m_context.add(m_reelWins[static_cast<std::size_t>(winIndex)], amount);
    else
        m_context.add("ReelWins", nullptr, amount);
    // A jackpot is recognised by its amount, whatever winIndex says.
    if (amount == m_context.jackpotValue()) {
        if (cycle.jackpotsLeft > 0)
            --cycle.jackpotsLeft;
        else
            m_context.count("ReelWin-[Error]", "Jackpot");
        // The full amount is charged although jackpotAllowed weighs it by stake: 40000 at stake
        // 200 over base 50 is weighed as 10000, so a bank of 30000 can end at -10000. Outside demo
        // mode that debt stays for applyCarry.
        cycle.reelBank = saturate(std::int64_t{ cycle.reelBank } - amount);
        if (m_context.shell().modeIs("demo") && cycle.reelBank < 0)
            cycle.reelBank = 0;
        return;
    }
    cycle.reelBank = saturate(std::int64_t{ cycle.reelBank } - amount);
    if (cycle.reelBank < 0)
        m_context.count("ReelWin-[Error]", "<0");
}

void CPayoutCycles::payFeature(int amount, int feature)
{
    CycleRecord& cycle = current();
    if (feature >= 0 && feature < static_cast<int>(kFeatureElements.size())) {
        const char* element = kFeatureElements[static_cast<std::size_t>(feature)];
        m_context.add(element, "Cash", amount);
        m_context.count(element, "Games");
    }
    if (amount <= cycle.featureBank) {
        cycle.featureBank -= amount;
        return;
    }
    // The reel bank pays what the feature bank lacks: a prize of 1000 against 300 costs it 700.
    // Against -200 it costs 1200, so the feature debt moves over before that bank is set to 0.
    cycle.reelBank = saturate(std::int64_t{ cycle.reelBank } - (std::int64_t{ amount } - cycle.featureBank));
    cycle.featureBank = 0;
    if (cycle.reelBank < 0)
        m_context.count("ReelWin-[Error]", "Feature");
}

bool CPayoutCycles::startOfPlay()
{
    // The selected stake is fixed as the play stake first, so the weight, the prize scale and
    // playTaken work from the same amount even if the selection changes during the play.
    const int stake = m_context.record().selectedStake;
    m_context.setPlayStake(stake);
    return m_context.shell().startPlay(stake);
}

void CPayoutCycles::playTaken()
{
    const int stake = m_context.playStake();
    int band = m_context.settings().band(m_mainStatistic);
    band = band < 0 ? 0 : band > 9 ? 9 : band;
    m_context.count(m_totalPlays);
    m_context.count(m_levelPlays[static_cast<std::size_t>(band)]);
    m_context.add(m_cashIn, stake);
    m_context.settings().chargePlay(stake);
}

StakeWeight CPayoutCycles::stakeWeight() const
{
    const int stake = m_context.playStake();
    const int base = m_context.shell().baseStake();
    // A weight of 1 over 1 keeps jackpotAllowed from dividing by 0 and the loop in endOfPlay from
    // subtracting 0 without end.
    if (stake <= 0 || base <= 0)
        return StakeWeight{};
    return StakeWeight{ stake, base };
}

int CPayoutCycles::scaledPence(int pence) const
{
    const int stake = m_context.playStake();
    if (stake <= 0)
        return pence;
    // Multiplied in 64 bits before dividing: 1501 becomes 6004 at stake 200 and 750 at stake 25,
    // the half penny dropped.
    return saturate(std::int64_t{ pence } * stake / kPrizeStake);
}

void CPayoutCycles::endOfPlay()
{
    const StakeWeight weight = stakeWeight();
    // Stakes under the base add up over several plays: at base 50, plays of 20 reach 60 on the
    // third, which advances one play and keeps 10. One play of 200 goes round the loop four times.
    m_progressPence += weight.stake;
    while (m_progressPence >= weight.base) {
        m_progressPence -= weight.base;
        advanceOnePlay();
    }
}

void CPayoutCycles::advanceOnePlay()
{
    CycleRecord& cycle = current();
    // played runs from 0 to length - 1: at 1999 of 2000 the next play closes the cycle. A length
    // of 0 or less closes it at once.
    if (std::int64_t{ cycle.played } + 1 < cycle.length) {
        ++cycle.played;
        return;
    }
    cycle.played = 0;
    ++m_cyclesCompleted;
    // Read before the state is replaced below, since cycle refers into m_state and would then show
    // a fresh budget.
    const std::int32_t carryReel = cycle.reelBank;
    const std::int32_t carryFeature = cycle.featureBank;
    if (++m_state.currentCycle >= m_state.cycleCount) {
        m_state = m_initial;   // all four cycles start afresh
        m_state.currentCycle = 0;
    }
    applyCarry(carryReel, carryFeature);
}

void CPayoutCycles::applyCarry(std::int32_t carryReel, std::int32_t carryFeature)
{
    CycleRecord& next = current();
    // A positive sum goes to the feature bank whichever bank it came from: a reel bank of -300 and
    // a feature bank of 500 add 200 there.
    const std::int32_t carry = saturate(std::int64_t{ carryReel } + carryFeature);
    if (carry > 0) {
        next.featureBank = saturate(std::int64_t{ next.featureBank } + carry);
        m_context.add("RemainingCash", nullptr, carry);
        return;
    }
    // An overdraft is carried net of what the other bank has left: dropping that remainder would
    // take it from the players' budget (after a jackpot at the highest stake, most of a cycle's).
    const std::int32_t reelOverdraft = carryReel < 0 ? (carryFeature > 0 ? carry : carryReel) : 0;
    // The net debt stays with the bank that made it: -25000 and 4000 leave -21000 for the reel
    // bank. When both are negative each keeps its own, and a sum of exactly 0 carries nothing.
    const std::int32_t featureOverdraft = carryFeature < 0 ? (carryReel > 0 ? carry : carryFeature) : 0;
    if (reelOverdraft < 0) {
        next.reelBank = saturate(std::int64_t{ next.reelBank } + reelOverdraft);
        m_context.add("RemainingCash", "Neg", saturate(-std::int64_t{ reelOverdraft }));
    }
    if (featureOverdraft < 0) {
        next.featureBank = saturate(std::int64_t{ next.featureBank } + featureOverdraft);
        m_context.add("RemainingCash", "Neg[Feature]", saturate(-std::int64_t{ featureOverdraft }));
    }
}

int CPayoutCycles::exchangeValue(int mode, int base)
{
    const bool due = featureDue();
    const int r = static_cast<int>(m_context.random(100));
    int value = 0;
    if (mode == 0) {
        if (due) {
            // At stake 50 this draws 400..1900 and rounds down to whole hundreds; at stake 200
            // both amounts scale, giving 1600..7600.
            value = (static_cast<int>(m_context.random(nonNegative(scaledPence(1501)))) + scaledPence(400)) / 100 * 100;
        } else {
            const int range = r >= 50 ? 3 * base : 2 * base;
            value = (static_cast<int>(m_context.random(nonNegative(range))) + base) / 100 * 100;
        }
    } else if (mode == 1) {
        // Rounding down to steps of 200 can fall under the amount added: at stake 50 a due prize
        // is 900..3500 before it and 800..3400 after. When none is due, base 1000 gives 1000..2800
        // for r of 60 or more and 400..3400 below that.
        if (due)
            value = (static_cast<int>(m_context.random(nonNegative(scaledPence(2601)))) + scaledPence(900)) / 200 * 200;
        else if (r >= 60)
            value = (static_cast<int>(m_context.random(nonNegative(2 * base))) + base) / 200 * 200;
        else
            value = (static_cast<int>(m_context.random(nonNegative(3 * base))) + base / 2) / 200 * 200;
    } else {
        return 0;
    }
    // This is only counted: the value is returned unchanged, and awarding it as a feature prize
    // would draw the excess from the reel bank.
    if (value > current().featureBank)
        m_context.count("Feature-[Error]", "Exchange");
    return value;
}
