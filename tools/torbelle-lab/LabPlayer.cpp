// The player's decisions: holds and Start in Idle, gamble, collect or exchange on the ladder,
// nudges, and Start wherever a feature waits for it.
#include "LabPlayer.h"

#include "app/GameContext.h"
#include "app/play/PlayMachine.h"
#include "engine/CClock.h"
#include "rules/WinPlan.h"

namespace {

// Stands in for a person at the machine: it notices a change, thinks for a seeded random time and
// presses one input line. observe condenses the game into a Moment and, when that differs from the
// last, sets or clears the due time in m_dueMicros; act presses once that time has come, with
// chooseLine picking the line for the state. A press schedules its own repeat, while an answer of
// -1 silences the player until observe sees a new moment. Think times and gamble chances draw from
// the same m_random, so an extra draw anywhere shifts the rest of the run.
constexpr int kCollectLine = 1;
constexpr int kTakeWinLine = 1;
constexpr int kExchangeLine = 2;
constexpr int kStartLine = 7;
constexpr int kGambleLine = 7;
// Indexed by reel, and used for nudges as well as holds.
constexpr std::array<int, kReelCount> kHoldLines{ 3, 4, 5 };
constexpr int kPlayableSpend = 50;

// Bits of the reels that take part in the line's win, or in its best pair; 0 for neither.
int reelsWorthHolding(GameContext& game)
{
    RulesContext& rules = game.rules();
    const int stake = game.record().selectedStake;
    const ReelCodes codes{ rules.codeAt(0, -1), rules.codeAt(1, -1), rules.codeAt(2, -1) };
    WinInfo line;
    if (evaluateCodes(stake, codes, &line)) {
        int mask = 0;
        // Reel r becomes bit r, so a win on the first two reels gives 1 | 2 = 3.
        for (int r = 0; r < kReelCount; ++r)
            if (line.symbol[static_cast<std::size_t>(r)] != 0)
                mask |= 1 << r;
        return mask;
    }
    constexpr std::array<std::array<int, 2>, 3> kPairs{{ { 0, 1 }, { 0, 2 }, { 1, 2 } }};
    int best = 0, bestValue = 0;
    for (const auto& pair : kPairs) {
        WinInfo win;
        // Strictly greater: of two pairs worth the same the earlier in kPairs stays, and a pair
        // worth 0 is never taken. The outer reels give 1 | 4 = 5.
        if (findPairWin(stake, &win, codes[static_cast<std::size_t>(pair[0])], codes[static_cast<std::size_t>(pair[1])]) &&
            win.value > bestValue) {
            bestValue = win.value;
            best = (1 << pair[0]) | (1 << pair[1]);
        }
    }
    return best;
}

} // namespace

LabPlayer::LabPlayer(const Strategy& strategy, std::uint32_t seed)
    : m_strategy(strategy)
    , m_random(seed)
{
}

LabPlayer::Moment LabPlayer::momentOf(GameContext& game, const PlayMachine& machine) const
{
    Moment m{ static_cast<int>(machine.state()), 0, 0 };
    const PlayRecord& record = game.record();
    switch (machine.state()) {
    case PlayState::Idle:
        // Each new hold changes these bits and so makes a new moment, which gives the next hold
        // its own think.
        m.detail = (record.spin.held[0] ? 1 : 0) | (record.spin.held[1] ? 2 : 0) | (record.spin.held[2] ? 4 : 0);
        break;
    case PlayState::Win:
        m.step = static_cast<int>(machine.win().winStep());
        m.detail = machine.win().rung();
        break;
    case PlayState::Nudging:
        m.step = game.reels().isMoving() ? 1 : 0;
        m.detail = record.spin.nudgeCount;
        break;
    case PlayState::CashGrab:
        m.step = static_cast<int>(machine.cashGrab().currentStep());
        break;
    case PlayState::LootShoot:
        m.step = static_cast<int>(machine.lootShoot().currentStep());
        // A new offer is a new moment even if the step is the same again.
        m.detail = machine.lootShoot().offersLeft();
        break;
    case PlayState::TorbelleBonus:
        m.step = static_cast<int>(machine.torbelleBonus().bonusStep());
        // Packs two numbers into one, so a change in either shows: ring 2 with a total of 350
        // gives 2000350. They stay distinct while the total is below 1000000.
        m.detail = machine.torbelleBonus().ring() * 1000000 + machine.torbelleBonus().bonusTotal();
        break;
    case PlayState::TrailBonus:
        m.step = static_cast<int>(machine.trailBonus().bonusStep());
        break;
    default:
        break;
    }
    return m;
}

// This is the gate for pressing: chooseLine would answer Start even for states that want no press,
// so a state missing here is never scheduled.
bool LabPlayer::asksForPress(const Moment& m) const
{
    switch (static_cast<PlayState>(m.state)) {
    case PlayState::Idle:
    case PlayState::RepeatChance:
        return true;
    case PlayState::Win:
        return m.step == static_cast<int>(WinState::Step::Decision);
    case PlayState::Nudging:
        return m.step == 0;
    case PlayState::CashGrab:
        return m.step == static_cast<int>(CashGrabState::Step::Turning);
    case PlayState::LootShoot:
        return m.step == static_cast<int>(LootShootState::Step::Decision);
    case PlayState::TorbelleBonus:
        return m.step == static_cast<int>(TorbelleBonusState::Step::Spin);
    case PlayState::TrailBonus:
        return m.step == static_cast<int>(TrailBonusState::Step::Cycling) ||
               m.step == static_cast<int>(TrailBonusState::Step::Selector) ||
               m.step == static_cast<int>(TrailBonusState::Step::SkillShot);
    default:
        return false;
    }
}

// A new moment waits a fresh think. A press that did not move the game on is made again after
// another, as a player presses a button again that did nothing.
void LabPlayer::observe(GameContext& game, const PlayMachine& machine)
{
    const Moment now = momentOf(game, machine);
    // Returning early keeps a running think from being restarted while nothing changes.
    if (now == m_moment)
        return;
    m_moment = now;
    // Drops a press still due for the previous moment, which might mean something else now.
    m_dueMicros = kNever;
    if (asksForPress(now))
        schedule(CClock::nowMicros());
}

void LabPlayer::schedule(std::int64_t nowMicros)
{
    const double span = m_strategy.thinkMaxSeconds - m_strategy.thinkMinSeconds;
    // With 0.4 to 1.2 seconds, a draw of 500 gives 0.4 + 0.8 * 0.5 = 0.8 seconds. The draw is made
    // even when both limits are equal.
    const double seconds = m_strategy.thinkMinSeconds + span * static_cast<double>(m_random.random(1000)) / 1000.0;
    m_dueMicros = nowMicros + static_cast<std::int64_t>(seconds * 1e6);
}

// True only when a line was pressed in this frame.
bool LabPlayer::act(GameContext& game, const PlayMachine& machine, std::int64_t frameMicros)
{
    if (m_dueMicros == kNever || frameMicros < m_dueMicros)
        return false;
    const int line = chooseLine(game, machine);
    if (line < 0) {
        m_dueMicros = kNever;   // nothing to press until the game moves on
        return false;
    }
    game.shell().inputLine(line, 1);
    schedule(frameMicros);
    return true;
}

int LabPlayer::chooseLine(GameContext& game, const PlayMachine& machine)
{
    switch (machine.state()) {
    case PlayState::Idle:    return idleLine(game);
    case PlayState::Win:     return winLine(game, machine.win().rung());
    case PlayState::Nudging: return nudgeLine(game);
    case PlayState::Count:   return -1;
    default:                 return kStartLine;
    }
}

// Holds go first, lowest reel first: line 5 is Bet Up while nothing is held, so the third reel
// is only ever held beside another one.
int LabPlayer::idleLine(GameContext& game)
{
    const PlayRecord& record = game.record();
    const bool holdsOffered = record.spin.holdsEnabled && game.rules().playStake() == record.selectedStake;
    if (m_strategy.holds && holdsOffered) {
        const int wanted = reelsWorthHolding(game);
        const bool pairs = wanted != 0 && wanted != 4;
        for (int r = 0; pairs && r < kReelCount; ++r)
            if ((wanted & (1 << r)) && !record.spin.held[static_cast<std::size_t>(r)])
                return kHoldLines[static_cast<std::size_t>(r)];
    }
    const ShellValues& values = game.shell().values();
    // The spendable money must cover the selected stake and never be less than kPlayableSpend: a
    // stake of 200 needs 200.
    if (values.spendable.load() < std::max(record.selectedStake, kPlayableSpend))
        return -1;
    return kStartLine;
}

int LabPlayer::winLine(GameContext& game, int rung)
{
    // A lit exchange goes before the gamble rule, whatever the rung.
    if (m_strategy.takeExchange && game.shell().lampState(kExchangeLine) != 0)
        return kExchangeLine;
    switch (m_strategy.gamble) {
    case GambleRule::Collect:
        return kCollectLine;
    case GambleRule::ToRung:
        // With rung:3 the player gambles on rungs 1 and 2 and collects on 3.
        return rung < m_strategy.rung ? kGambleLine : kCollectLine;
    case GambleRule::Chance:
        // A chance of 0.25 gambles on draws below 250000. The draw is fresh for each decision, so
        // the rungs are independent of each other.
        return static_cast<double>(m_random.random(1000000)) < m_strategy.chance * 1e6 ? kGambleLine : kCollectLine;
    }
    return kCollectLine;
}

int LabPlayer::nudgeLine(GameContext& game)
{
    const WinInfo& hint = game.game().nudgeHint;
    // One nudge per call, on the lowest reel the hint names; the changed nudge count then makes a
    // new moment for the next.
    if (m_strategy.nudges && hint.value >= 1)
        for (int r = 0; r < kReelCount; ++r)
            if (hint.nudges[static_cast<std::size_t>(r)] != 0)
                return kHoldLines[static_cast<std::size_t>(r)];
    // Reached when nudging is off or the hint offers nothing: a win on the line is taken only
    // while its lamp is lit.
    if (game.record().lineResult.value > 0 && game.shell().lampState(kTakeWinLine) != 0)
        return kTakeWinLine;
    return -1;
}
