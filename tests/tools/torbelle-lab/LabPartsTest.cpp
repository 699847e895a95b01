// The lab's parts on their own: the strategies' spelling, the shell's books, and reports that
// merge into exactly the report of one whole run.
#include "LabReport.h"
#include "LabRun.h"
#include "LabShell.h"
#include "LabStrategy.h"

#include "shell/ShellLink.h"

#include <gtest/gtest.h>

// Checks that parseStrategy and strategyName agree on one spelling, that LabShell keeps its wallet
// and books right through good and bad requests, and that reports merged from parts equal a report
// of the whole. The three tests share no state. Within the shell test and the report test the
// steps build on each other, so their order matters.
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
        // A fatal check, so a strategy that is wrongly accepted ends the test before its null name
        // is compared.
        ASSERT_EQ(strategy.has_value(), c.name != nullptr);
        if (strategy) {
            EXPECT_EQ(strategyName(*strategy), c.name);
            // The full name must parse back to itself, so it can stand in for the text it came
            // from.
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
    // The number before the slash counts requests, while pId counts plays: request 3 opens play 2
    // and request 4 opens play 3.
    shell.answer("1/newp?spend=50", answers);
    shell.answer("2/endp?pId=1&win=120", answers);
    shell.answer("3/newp?spend=50", answers);
    EXPECT_TRUE(shell.books().faults.empty());
    EXPECT_EQ(shell.books().staked, 100);
    EXPECT_EQ(shell.books().paid, 120);
    // 200 - 50 + 120 - 50 = 220. Credit and bank are added up, so the check holds wherever the win
    // is placed.
    EXPECT_EQ(shell.figures().credit + shell.figures().bank, 220);

    shell.answer("4/newp?spend=50", answers);        // play 2 is still open
    shell.answer("5/endp?pId=3&win=40", answers);    // paid once for its own id
    shell.answer("6/endp?pId=3&win=40", answers);    // and never again
    shell.answer("7/newp?spend=5000", answers);      // more than the wallet holds
    // Four requests give three faults, because the first endp for play 3 is in order. Its 40
    // brings the amount paid from 120 to 160, and the repeat adds nothing.
    ASSERT_EQ(shell.books().faults.size(), 3u);
    EXPECT_NE(shell.books().faults[0].find("left open"), std::string::npos);
    EXPECT_NE(shell.books().faults[1].find("refused"), std::string::npos);
    EXPECT_NE(shell.books().faults[2].find("stake of 5000 was refused"), std::string::npos);
    EXPECT_EQ(shell.books().paid, 160);
}

TEST(LabReportTest, PartsMergeIntoTheWholeRun)
{
    RunSetup setup;
    // 900 plays in sessions of 300 make three sessions, and a checkpoint each 100 plays gives the
    // nine curve points checked below.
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
    // Session 2 goes in before session 1, and session 0 arrives last through the merge, so a
    // result that depended on the order would show.
    rest.addSession(sessions[2]);
    rest.addSession(sessions[1]);
    std::string why;
    // Each part passes through JSON text and back before merging, so a figure lost or rounded on
    // the way would make the final comparison fail.
    const auto read = [&](const LabReport& report) { return *LabReport::fromJson(nlohmann::json::parse(report.toJson().dump()), why); };
    LabReport merged = read(rest);
    ASSERT_TRUE(merged.merge(read(first), why)) << why;
    EXPECT_TRUE(merged.isComplete());
    EXPECT_EQ(merged.toJson().dump(), whole.toJson().dump());
    EXPECT_EQ(merged.toText(), whole.toText());
    EXPECT_EQ(whole.money().plays, 900);
    EXPECT_EQ(whole.curve().size(), 9u);

    // Session 0 is already in the merged report; taking it again would count its plays twice.
    EXPECT_FALSE(merged.merge(read(first), why));
    EXPECT_NE(why.find("session 0 is in two reports"), std::string::npos);
    RunSetup other = setup;
    other.seed = 2;
    // A different seed alone is enough for a refusal, even though the receiving report is still
    // empty.
    EXPECT_FALSE(LabReport(other).merge(first, why));
}
