// The cabinet's autoplay player: what it does for each lamp picture the game shows, how often it
// makes each choice, its pace, its walk up to the machine and its seed.
#include "CAutoplayer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

constexpr std::uint32_t kStepMs = 20;   // the simulator's loop polls this often

// Lamp pictures as the game sets them.
CabinetView attract()
{
    CabinetView view;
    view.gameConnected = true;
    view.lamps[0] = 3;   // Exit
    return view;
}

CabinetView waiting(bool transfer = false)
{
    CabinetView view = attract();
    view.spendable = 1000;
    view.lamps[5] = 3;   // Bet Up shown
    view.lamps[7] = 1;   // Start lit
    if (transfer)
        view.lamps[2] = 3;
    return view;
}

CabinetView decision(bool exchange = false)
{
    CabinetView view;
    view.gameConnected = true;
    view.playOpen = true;
    view.spendable = 1000;
    view.lamps[1] = 1;   // Collect lit
    view.lamps[7] = 2;   // Gamble invites
    if (exchange)
        view.lamps[2] = 2;
    return view;
}

CabinetView running(bool takeWin = false)
{
    CabinetView view;
    view.gameConnected = true;
    view.playOpen = true;
    view.spendable = 1000;
    if (takeWin)
        view.lamps[1] = 2;
    return view;
}

/// A player that has walked up already (it saw attract's lamp, with no wait), and a clock of its own.
struct Player {
    explicit Player(std::uint32_t seed = 1)
        : autoplayer(seed, 0)
    {
        CabinetView enough = attract();
        enough.spendable = 1000;
        autoplayer.next(enough, nowMs);
    }

    /// Polls every kStepMs until the player acts (or ten seconds pass); the action and when.
    AutoplayAction next(const CabinetView& view)
    {
        for (int i = 0; i < 500; ++i) {
            nowMs += kStepMs;
            const AutoplayAction action = autoplayer.next(view, nowMs);
            if (!action.isNone()) {
                lastActionMs = nowMs;
                return action;
            }
        }
        return {};
    }

    CAutoplayer autoplayer;
    std::uint32_t nowMs = 1000;
    std::uint32_t lastActionMs = 0;
};

constexpr std::uint32_t kNudges = 1u << 3 | 1u << 4 | 1u << 5;

/// The one line a tap presses; -1 for anything else.
int lineOf(const AutoplayAction& action)
{
    for (int line = 0; line < 16; ++line)
        if (action.lines == 1u << line && action.coin == 0)
            return line;
    return -1;
}

/// How many times each line was tapped alone over n decisions on the same lamps.
std::map<int, int> tapsOver(Player& player, const CabinetView& view, int n)
{
    std::map<int, int> taps;
    for (int i = 0; i < n; ++i)
        ++taps[lineOf(player.next(view))];
    return taps;
}

} // namespace

TEST(CabinetAutoplayTest, CollectsMostWinsGamblesSomeAndTakesTheExchangeWhereOffered)
{
    Player player;
    player.next(running());
    player.nowMs += 5000;   // a while later the win is offered
    const std::uint32_t offeredMs = player.nowMs;
    player.next(decision());
    EXPECT_GE(player.lastActionMs - offeredMs, CAutoplayer::kThinkMs) << "the player takes in the offer first";

    const std::map<int, int> plain = tapsOver(player, decision(), 1000);
    EXPECT_EQ(plain.size(), 2u) << "only Collect (1) and Gamble (7)";
    EXPECT_GT(plain.at(1), 650);
    EXPECT_LT(plain.at(1), 850);
    EXPECT_GT(plain.at(7), 150);

    const std::map<int, int> offered = tapsOver(player, decision(true), 1000);
    EXPECT_GT(offered.at(2), 400) << "the exchange half the time";
    EXPECT_LT(offered.at(2), 600);
    EXPECT_GT(offered.at(1), offered.at(7));
}

TEST(CabinetAutoplayTest, WaitingButtonsEndInStartWithHoldsBetUpAndTransferNowAndThen)
{
    // Each play: the waiting buttons until Start, then the play opens and ends.
    Player player;
    std::map<int, int> taps;
    int plays = 0, playsWithHold = 0;
    for (; plays < 400; ++plays) {
        bool held = false;
        int presses = 0;
        for (int line = -1; line != 7; ++presses) {
            line = lineOf(player.next(waiting(plays % 2 == 0)));
            ++taps[line];
            held = held || line == 3 || line == 4;
            ASSERT_LE(presses, CAutoplayer::kMostIdleChoices) << "Start comes after a few presses at most";
        }
        playsWithHold += held ? 1 : 0;
        player.next(running());   // the play runs, then ends
    }
    const std::set<int> lines{ 2, 3, 4, 5, 7 };
    for (const auto& [line, count] : taps)
        EXPECT_TRUE(lines.count(line)) << "line " << line;
    EXPECT_EQ(taps.at(7), plays);
    EXPECT_GT(playsWithHold, plays / 10);
    EXPECT_LT(playsWithHold, plays * 3 / 10);
    EXPECT_GT(taps.at(5), 0) << "Bet Up now and then";
    EXPECT_LT(taps.at(5), plays / 5);
    EXPECT_GT(taps.at(2), plays / 10) << "transfers, offered every other play";
    EXPECT_LT(taps.at(2), plays / 4);
}

TEST(CabinetAutoplayTest, APlayUnderWayPressesTheNudgesTogetherAndWeighsTakingTheWinOncePerPlay)
{
    Player player;
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t before = player.nowMs;
        EXPECT_EQ(player.next(running()).lines, kNudges) << "the three nudge buttons at once";
        EXPECT_LT(player.nowMs - before, 2 * CAutoplayer::kNudgeTryMs + kStepMs) << "pressed often";
    }

    int taken = 0;
    const int plays = 600;
    for (int play = 0; play < plays; ++play) {
        player.next(waiting());   // the play's Start: a new play opens
        const std::map<int, int> presses = tapsOver(player, running(true), 5);
        EXPECT_LE(presses.count(1) ? presses.at(1) : 0, 1) << "the win is weighed once a play";
        taken += presses.count(1) ? presses.at(1) : 0;
        player.next(attract());   // the play ends
    }
    EXPECT_GT(taken, plays / 4) << "takes the win on the line about a third of the time";
    EXPECT_LT(taken, plays * 9 / 20);
}

TEST(CabinetAutoplayTest, TopsUpBetweenPlaysOnlyAfterWalkingUpAndKeepsAPlayersPace)
{
    CAutoplayer autoplayer(3, 5000);
    CabinetView view = attract();
    view.lamps = {};
    std::uint32_t now = 0;
    const auto actionAt = [&](std::uint32_t atMs) {
        now = atMs;
        return autoplayer.next(view, now);
    };
    EXPECT_TRUE(actionAt(100000).isNone()) << "no lamp yet: the game is not showing";
    view.lamps[0] = 3;
    EXPECT_TRUE(actionAt(100020).isNone()) << "the walk up begins";
    EXPECT_TRUE(actionAt(105000).isNone());
    AutoplayAction first;
    while (first.isNone() && now < 107000)
        first = actionAt(now + kStepMs);
    ASSERT_GT(first.coin, 0);
    EXPECT_EQ(first.lines, 0u);

    std::set<int> coins{ first.coin };
    std::uint32_t lastMs = now;
    for (int i = 0; i < 200; ++i) {
        AutoplayAction action;
        while (action.isNone())
            action = actionAt(now + kStepMs);
        ASSERT_GT(action.coin, 0);
        EXPECT_GE(now - lastMs, CAutoplayer::kThinkMs);
        EXPECT_LT(now - lastMs, 2 * CAutoplayer::kThinkMs + kStepMs);
        coins.insert(action.coin);
        lastMs = now;
    }
    EXPECT_EQ(coins, (std::set<int>{ 50, 100, 200, 500, 1000 }));

    view.playOpen = true;   // a play that took the last of the money: no coin until it ends
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(actionAt(now + kStepMs).coin, 0);
    view.spendable = CAutoplayer::kTopUpBelow;
    view.playOpen = false;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(actionAt(now + kStepMs).coin, 0) << "enough for any stake";
}

TEST(CabinetAutoplayTest, NothingWhileAButtonIsHeldOrNoGameIsThere)
{
    Player player;
    CabinetView held = waiting();
    held.buttonHeld = true;
    CabinetView gone = waiting();
    gone.gameConnected = false;
    for (const CabinetView& view : { held, gone }) {
        for (int i = 0; i < 200; ++i) {
            player.nowMs += kStepMs;
            EXPECT_TRUE(player.autoplayer.next(view, player.nowMs).isNone());
        }
    }
    CabinetView between = attract();   // a pause between plays with money in: nothing to press
    between.spendable = 1000;
    for (int i = 0; i < 200; ++i) {
        player.nowMs += kStepMs;
        EXPECT_TRUE(player.autoplayer.next(between, player.nowMs).isNone());
    }
}

TEST(CabinetAutoplayTest, TheSameSeedMakesTheSameChoicesAndAnotherSeedOthers)
{
    const auto choices = [](std::uint32_t seed) {
        Player player(seed);
        std::vector<std::uint32_t> lines;
        for (int i = 0; i < 100; ++i) {
            lines.push_back(player.next(i % 3 == 0 ? waiting(true) : i % 3 == 1 ? decision(true) : running(true)).lines);
            lines.push_back(player.lastActionMs);
        }
        return lines;
    };
    EXPECT_EQ(choices(5), choices(5));
    EXPECT_NE(choices(5), choices(6));
}
