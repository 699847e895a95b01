// The autoplay player's choices.
#include "CAutoplayer.h"

namespace {

// Input lines and their lamps as the game uses them.
constexpr int kCollectLine = 1;    // Cancel, Collect, take the win while nudging
constexpr int kTransferLine = 2;   // Transfer, Exchange
constexpr int kHold1Line = 3;
constexpr int kHold2Line = 4;
constexpr int kBetUpLine = 5;      // Bet Up while its lamp is on, else the third hold (and nudge)
constexpr int kStartLine = 7;      // Start, Gamble

// Lamp states: 1 lit, 2 inviting a press, 3 just acted on (the waiting buttons' own state).
constexpr int kLampLit = 1;
constexpr int kLampInvite = 2;
constexpr int kLampShown = 3;

// How the player weighs each choice, in per cent.
constexpr int kExchangePercent = 50;   // a feature instead of the win, where offered
constexpr int kGamblePercent = 25;     // each gamble turn; the rest are collected
constexpr int kTakeWinPercent = 35;    // take the win on the line rather than nudge for more
constexpr int kTransferPercent = 30;   // the bank into credit, once per visit
constexpr int kBetUpPercent = 8;
constexpr int kHoldPercent = 20;       // a hold tried for the coming play
constexpr int kSecondHoldPercent = 35; // another, after one took

struct Coin {
    std::int32_t pence;
    int weight;
};
constexpr std::array<Coin, 5> kCoins{{
    {   50, 10 },
    {  100, 40 },
    {  200, 30 },
    {  500, 15 },
    { 1000,  5 },
}};
constexpr int coinWeights()
{
    int total = 0;
    for (const Coin& coin : kCoins)
        total += coin.weight;
    return total;
}
static_assert(coinWeights() == 100);

AutoplayAction tap(int line)
{
    return { 1u << line, 0 };
}

// The three hold buttons nudge reels 1, 2 and 3 while nudges are on offer.
constexpr std::uint32_t kNudgeLines = 1u << kHold1Line | 1u << kHold2Line | 1u << kBetUpLine;

} // namespace

CAutoplayer::CAutoplayer(std::uint32_t seed, std::uint32_t walkUpMs)
    : m_random(seed)
    , m_walkUpMs(walkUpMs)
{
}

CAutoplayer::Screen CAutoplayer::screenOf(const CabinetView& view)
{
    const std::int32_t start = view.lamps[kStartLine];
    if (view.lamps[kCollectLine] == kLampLit && start == kLampInvite)
        return Screen::Decision;
    if (start == kLampLit)
        return Screen::Waiting;
    if (view.playOpen && start == 0)
        return Screen::Running;
    return Screen::Other;
}

void CAutoplayer::rest(std::uint32_t nowMs, std::uint32_t forMs)
{
    m_nextActionMs = nowMs + forMs + m_random.random(forMs);
}

void CAutoplayer::startPlay()
{
    m_idleChoices = 0;
    m_transferWeighed = false;
    m_holds = 0;
    m_takeWinWeighed = false;
}

AutoplayAction CAutoplayer::next(const CabinetView& view, std::uint32_t nowMs)
{
    if (!view.gameConnected || view.buttonHeld)
        return {};
    if (view.playOpen && !m_wasPlayOpen)
        startPlay();
    m_wasPlayOpen = view.playOpen;
    if (!m_walkedUp) {
        bool lit = false;
        for (std::int32_t lamp : view.lamps)
            lit = lit || lamp != 0;
        if (lit && !m_walking) {
            m_walking = true;
            m_walkUpEndMs = nowMs + m_walkUpMs;
        }
        if (!m_walking || static_cast<std::int32_t>(nowMs - m_walkUpEndMs) < 0)
            return {};
        m_walkedUp = true;
    }
    // A player takes in what the lamps now offer before pressing anything.
    const Screen screen = screenOf(view);
    if (screen != m_screen) {
        m_screen = screen;
        if (screen != Screen::Running && static_cast<std::int32_t>(nowMs + kThinkMs - m_nextActionMs) > 0)
            rest(nowMs, kThinkMs);
    }
    if (static_cast<std::int32_t>(nowMs - m_nextActionMs) < 0)
        return {};

    AutoplayAction action;
    if (!view.playOpen && view.spendable < kTopUpBelow)
        action = topUp();
    else
        switch (screen) {
        case Screen::Waiting:  action = chooseWaiting(view); break;
        case Screen::Decision: action = chooseDecision(view); break;
        case Screen::Running:  action = chooseRunning(view); break;
        case Screen::Other:    break;
        }
    if (!action.isNone())
        rest(nowMs, screen == Screen::Running ? kNudgeTryMs : kThinkMs);
    return action;
}

AutoplayAction CAutoplayer::topUp()
{
    int draw = static_cast<int>(m_random.random(coinWeights()));
    for (const Coin& coin : kCoins) {
        if (draw < coin.weight)
            return { 0, coin.pence };
        draw -= coin.weight;
    }
    return { 0, kCoins.back().pence };
}

// Transfer now and then, change the stake seldom, hold now and then, then Start.
AutoplayAction CAutoplayer::chooseWaiting(const CabinetView& view)
{
    if (m_idleChoices >= kMostIdleChoices)
        return tap(kStartLine);
    ++m_idleChoices;
    if (view.lamps[kTransferLine] == kLampShown && !m_transferWeighed) {
        m_transferWeighed = true;
        if (chance(kTransferPercent))
            return tap(kTransferLine);
    }
    const bool betUpShown = view.lamps[kBetUpLine] == kLampShown;
    if (betUpShown && m_holds == 0 && chance(kBetUpPercent))
        return tap(kBetUpLine);
    // The Cancel lamp invites once a hold took; holds the game does not offer do nothing.
    const bool holdTook = view.lamps[kCollectLine] == kLampInvite;
    if ((m_holds == 0 && chance(kHoldPercent)) || (holdTook && m_holds == 1 && chance(kSecondHoldPercent))) {
        ++m_holds;
        const int reel = static_cast<int>(m_random.random(betUpShown ? 2 : 3));
        return tap(kHold1Line + reel);
    }
    return tap(kStartLine);
}

AutoplayAction CAutoplayer::chooseDecision(const CabinetView& view)
{
    if (view.lamps[kTransferLine] == kLampInvite && chance(kExchangePercent))
        return tap(kTransferLine);
    return tap(chance(kGamblePercent) ? kStartLine : kCollectLine);
}

// The lamps do not tell a spin from a nudge, so the nudge buttons are pressed, all three at
// once, every moment a play runs: the game first shows only the nudges that reach its best win,
// and a press on a button it does not show does nothing, so the first shown one is taken. Where
// Cancel invites taking the win on the line, that is decided once a play.
AutoplayAction CAutoplayer::chooseRunning(const CabinetView& view)
{
    if (view.lamps[kCollectLine] == kLampInvite && !m_takeWinWeighed) {
        m_takeWinWeighed = true;
        if (chance(kTakeWinPercent))
            return tap(kCollectLine);
    }
    return { kNudgeLines, 0 };
}
