// The lab's parts on their own: the strategies' spelling, the shell's books, the jackpots a play
// counts, and reports that merge into exactly the report of one whole run.
#include "LabReport.h"
#include "LabRun.h"
#include "LabSession.h"
#include "LabShell.h"
#include "LabStrategy.h"

#include "shell/ShellLink.h"

#include <gtest/gtest.h>

TEST(LabStrategyTest, ReadsWhatTheHelpSaysAndNothingElse)
{
    struct Case { const char* text; const char* name; };   // name null: refused
    const Case cases[] = {
        { "collect", "collect,think:0.4-1.2" },
        { "rung:7,exchange", "rung:7,exchange,think:0.4-1.2" },
        { "chance:0.25,no-holds,no-nudges,think:0-3", "chance:0.25,no-holds,no-nudges,think:0-3" },
        { "rung:0", nullptr },
        { "rung:8", nullptr },
        { "chance:1.5", nullptr },
        { "collect,exchnage", nullptr },
        { "collect,think:2-1", nullptr },
        { "gamble", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Strategy> strategy = parseStrategy(c.text);
        ASSERT_EQ(strategy.has_value(), c.name != nullptr);
        if (strategy) {
            EXPECT_EQ(strategyName(*strategy), c.name);
            EXPECT_EQ(strategyName(*parseStrategy(strategyName(*strategy))), c.name);
        }
    }
}

TEST(LabShellTest, BooksBalanceAndEveryBreachIsAFault)
{
    LabShell shell(78, "");
    auto link = ShellLink::createInProcess(16, 16, [&](std::string_view body, std::vector<std::string>& answers) {
        shell.answer(body, answers);
    });
    ASSERT_TRUE(shell.insertCoins(*link, 200));
    std::vector<std::string> answers;
    shell.answer("1/newp?spend=50", answers);
    shell.answer("2/endp?pId=1&win=120", answers);
    shell.answer("3/newp?spend=50", answers);
    EXPECT_TRUE(shell.books().faults.empty());
    EXPECT_EQ(shell.books().staked, 100);
    EXPECT_EQ(shell.books().paid, 120);
    EXPECT_EQ(shell.figures().credit + shell.figures().bank, 220);

    shell.answer("4/newp?spend=50", answers);        // play 2 is still open
    shell.answer("5/endp?pId=3&win=40", answers);    // paid once for its own id
    shell.answer("6/endp?pId=3&win=40", answers);    // and never again
    shell.answer("7/newp?spend=5000", answers);      // more than the wallet holds
    ASSERT_EQ(shell.books().faults.size(), 3u);
    EXPECT_NE(shell.books().faults[0].find("left open"), std::string::npos);
    EXPECT_NE(shell.books().faults[1].find("refused"), std::string::npos);
    EXPECT_NE(shell.books().faults[2].find("stake of 5000 was refused"), std::string::npos);
    EXPECT_EQ(shell.books().paid, 160);
}

// A play counts the jackpot when the jackpot is what it paid, at every stake, whether the reels
// stopped on it or the gamble climbed to it; the highest stake's jackpot can be won; and what
// was paid with what the banks still owe is the budget of the plays played.
TEST(LabSessionTest, CountsTheJackpotsItPaysAndWhatItStillOwes)
{
    for (const int stake : { 50, 200 }) {
        SCOPED_TRACE(stake);
        SessionOptions options;
        options.plays = 6000;
        options.stake = stake;
        options.seed = 7;
        options.strategy = *parseStrategy("rung:7");
        int byGamble = 0;
        std::int64_t staked = 0, paid = 0;
        LabSession session(options);
        const SessionEnd end = session.run([&](const PlayResult& play) {
            staked += play.stake;
            paid += play.win;
            const bool paidJackpot = play.win == jackpotValueFor(stake) &&
                                     (play.source == WinSource::Reel || play.source == WinSource::Repeat);
            EXPECT_EQ(play.jackpot, paidJackpot) << "play " << play.play;
            if (play.jackpot && play.source == WinSource::Reel && play.winIndex != kRowJackpot)
                ++byGamble;
        });
        EXPECT_EQ(end.fault, "");
        EXPECT_GT(byGamble, 0);
        // The budget is 78 % of the stakes; no carry from cycle to cycle loses any of it.
        EXPECT_NEAR(static_cast<double>(paid + end.owed), 0.78 * static_cast<double>(staked), 1.0);
    }
}

TEST(LabReportTest, PartsMergeIntoTheWholeRun)
{
    RunSetup setup;
    setup.plays = 900;
    setup.sessionPlays = 300;
    setup.checkpointPlays = 100;
    setup.strategy = "rung:3,exchange,think:0.4-1.2";
    const Strategy strategy = *parseStrategy(setup.strategy);
    std::vector<SessionSums> sessions;
    for (std::int64_t s = 0; s < setup.sessionCount(); ++s)
        sessions.push_back(playSession(setup, strategy, s, {}, nullptr));

    LabReport whole(setup);
    for (const SessionSums& session : sessions)
        whole.addSession(session);
    LabReport first(setup), rest(setup);
    first.addSession(sessions[0]);
    rest.addSession(sessions[2]);
    rest.addSession(sessions[1]);
    std::string why;
    const auto read = [&](const LabReport& report) { return *LabReport::fromJson(Json::parse(report.toJson().dump()), why); };
    LabReport merged = read(rest);
    ASSERT_TRUE(merged.merge(read(first), why)) << why;
    EXPECT_TRUE(merged.isComplete());
    EXPECT_EQ(merged.toJson().dump(), whole.toJson().dump());
    EXPECT_EQ(merged.toText(), whole.toText());
    EXPECT_EQ(whole.money().plays, 900);
    EXPECT_EQ(whole.curve().size(), 9u);

    EXPECT_FALSE(merged.merge(read(first), why));
    EXPECT_NE(why.find("session 0 is in two reports"), std::string::npos);
    RunSetup other = setup;
    other.seed = 2;
    EXPECT_FALSE(LabReport(other).merge(first, why));
}
