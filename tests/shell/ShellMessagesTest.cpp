// The frame part and field walk of shell messages, driven without a thread.
#include "shell/ShellMessages.h"

#include "shell/IShellWindow.h"
#include "shell/ShellState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result's command points into the message, which lives until the next call.
ShellMessageResult handle(ShellState& state, const std::string& body)
{
    static std::string message;
    // The body goes between the bytes 0x02 and 0x03, so each test spells only what lies inside the
    // frame. Assigning to the static string overwrites the earlier message, so a result's command
    // has to be checked before the next call.
    message = "\x02" + body + "\x03";
    return handleShellMessage(state, message.data(), message.size());
}

// Both fields start at -1, which neither method can store, so a test can tell a call that never
// came (-1) from one that passed false (0).
struct RecordingWindow : IShellWindow {
    void showWindow(bool visible) override { shown = visible ? 1 : 0; }
    void resetCursor(bool visible) override { cursor = visible ? 1 : 0; }
    int shown = -1;
    int cursor = -1;
};

} // namespace

TEST(ShellMessagesTest, NumberFieldsReadSignedDecimalsAndKeepValueWithoutDigits)
{
    struct Case { const char* body; std::int32_t credit; };
    // The limits are exact: 2147483647 is taken, while one more leaves the old value. The lowest
    // value is written as -2147483647 - 1 because 2147483648 does not fit an int before the minus
    // sign is applied.
    const Case cases[] = {
        { "wallet?credit=1250",            1250 },
        { "wallet?credit=-40&bank=3",       -40 },
        { "wallet?credit=&bank=3",          777 },   // no digits: unchanged
        { "wallet?credit=abc",              777 },
        { "wallet?credit=2147483647",       2147483647 },
        { "wallet?credit=2147483648",       777 },   // beyond 32 bits: unchanged
        { "wallet?credit=-2147483648",      -2147483647 - 1 },
        { "wallet?credit=99999999999999",   777 },
        { "wallet?credits=5",               777 },   // an unknown name is skipped
        { "wallet?bank=1&credit=12",        12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ShellState state(16, 16);
        // No row sends 777, so reading it back shows that the field was left alone and not set to
        // zero.
        state.values.credit = 777;
        handle(state, c.body);
        EXPECT_EQ(state.values.credit.load(), c.credit);
    }
}

TEST(ShellMessagesTest, StakesAndPrizesAreZeroedThenReadInOrder)
{
    struct Case { const char* body; std::int32_t s1, p1, s2, p2; };
    const Case cases[] = {
        { "ini?sap=50:7000|100:7000", 50, 7000, 100, 7000 },
        { "ini?sap=50:7000",          50, 7000,   0,    0 },
        { "ini?sap=50",               50,    0,   0,    0 },
        { "ini?sap=",                  0,    0,   0,    0 },
        { "ini?sap=50;7000|100:7000", 50,    0,   0,    0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ShellState state(16, 16);
        // The second pair starts at 9 so that a message naming only one pair has to clear it:
        // "50:7000" must give 50, 7000, 0, 0. In "50;7000|100:7000" the unexpected ';' ends the
        // reading after 50, so the valid pair behind it is not picked up either.
        state.values.stakes[1] = 9;
        state.values.prizes[1] = 9;
        handle(state, c.body);
        EXPECT_EQ(state.values.stakes[0].load(), c.s1);
        EXPECT_EQ(state.values.prizes[0].load(), c.p1);
        EXPECT_EQ(state.values.stakes[1].load(), c.s2);
        EXPECT_EQ(state.values.prizes[1].load(), c.p2);
    }
}

TEST(ShellMessagesTest, ClosedMaskSetsOnlyLinesInTable)
{
    ShellState state(16, 16);
    state.closed[5] = true;
    handle(state, "/ips?closed=" + std::to_string(5 | (1 << 16) | (1 << 20)));
    for (int line = 0; line < 16; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(state.closed[line].load(), line == 0 || line == 2);
    }
    EXPECT_FALSE(state.closed[16].load());
    handle(state, "/ips?closed=");   // no digits count as 0
    EXPECT_FALSE(state.closed[0].load());
}

TEST(ShellMessagesTest, OddShellValuesAreKeptInRange)
{
    // The volume stays 0..100, request ids stay positive, and the closed mask is read as the
    // 32-bit word it spells (4294967295 and -1 both close every line).
    struct Case { const char* body; std::int32_t volume; std::int32_t nextId; bool line0; bool line15; };
    const Case cases[] = {
        { "ini?gsounds=250",        100, 40, false, false },
        { "ini?gsounds=-3",           0, 40, false, false },
        { "ini?gsounds=55",          55, 40, false, false },
        { "ini?mId=-1",              70, 40, false, false },
        { "ini?mId=0",               70, 40, false, false },
        { "ini?mId=1234",            70, 1234, false, false },
        { "ips?closed=4294967295",   70, 40, true,  true  },
        { "ips?closed=-1",           70, 40, true,  true  },
        { "ips?closed=2147483648",   70, 40, false, false },   // bit 31 only: beyond the lines
        { "ips?closed=4294967296",   70, 40, false, false },   // more than 32 bits: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ShellState state(16, 16);
        // The volume and the next id start at values other than zero, so each row also shows that
        // a field it does not name stays as it was: "ini?mId=0" must leave both 70 and 40.
        state.values.gameVolume = 70;
        state.nextRequestId = 40;
        handle(state, c.body);
        EXPECT_EQ(state.values.gameVolume.load(), c.volume);
        EXPECT_EQ(state.nextRequestId.load(), c.nextId);
        EXPECT_EQ(state.closed[0].load(), c.line0);
        EXPECT_EQ(state.closed[15].load(), c.line15);
    }
}

TEST(ShellMessagesTest, TextFieldsStopAtAmpersandOrEndAndAreCut)
{
    ShellState state(16, 16);
    handle(state, "ini?mode=demo");
    EXPECT_EQ(state.values.getMode(), "demo");
    handle(state, "ini?mode=live&varsRoot=C:/games/x/&action=pay&reason=door open");
    EXPECT_EQ(state.values.getMode(), "live");
    EXPECT_EQ(state.values.getVarsRoot(), "C:/games/x/");
    EXPECT_EQ(state.values.getAction(), "pay");
    EXPECT_EQ(state.values.getReason(), "door open");

    // Both values are longer than their limits. Cutting the first must still skip the rest of it
    // up to the '&', or varsRoot would not be found.
    handle(state, "ini?mode=" + std::string(1000, 'm') + "&varsRoot=" + std::string(1000, 'v'));
    EXPECT_EQ(state.values.getMode(), std::string(ShellValues::kModeLength, 'm'));
    EXPECT_EQ(state.values.getVarsRoot(), std::string(ShellValues::kVarsRootLength, 'v'));
}

TEST(ShellMessagesTest, ReplyIdAcknowledgesPendingRequestAfterItsFields)
{
    ShellState state(16, 16);
    int acks = 0;
    std::int32_t playIdSeenByAck = 0;
    // Each callback adds its argument to acks, that of id 8 times ten, so a total of 1 means that
    // only id 7 was called, once, with 1. The play id is copied during the call: 42 there proves
    // that the fields were applied before the acknowledgement.
    state.pending.add(7, [&](int a) { acks += a; playIdSeenByAck = state.messagePlayId; });
    state.pending.add(8, [&](int a) { acks += 10 * a; });

    // The blanks before the id and after the slash are dropped, giving id 7 and command "newp".
    const ShellMessageResult r = handle(state, "  7/ newp?pId=42&spendable=950");
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.command, "newp");
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(playIdSeenByAck, 42);
    EXPECT_EQ(state.lastReplyId.load(), 7);
    EXPECT_EQ(state.pending.used(), 1u);

    handle(state, "7/newp?pId=43");   // already acknowledged: only the reply id
    EXPECT_EQ(acks, 1);
    // Nothing stands before the slash, so the last reply id goes back to -1 and does not keep the
    // 7.
    handle(state, "/ips?closed=1");
    EXPECT_EQ(state.lastReplyId.load(), -1);
    handle(state, "wallet?varsRoot=a/b");   // a "/" in a value is not a header
    EXPECT_EQ(state.lastReplyId.load(), -1);
    EXPECT_EQ(state.values.getVarsRoot(), "a/b");
}

TEST(ShellMessagesTest, MoreThan256FieldsAbandonsMessageWithoutSettingReplyId)
{
    struct Case { int fields; bool abandoned; std::int32_t lastReplyId; std::int32_t credit; };
    // The fields carry credit=1, credit=2 and so on, and the last one read wins. With 257 fields
    // the credit stops at 256 and the reply id stays at its preset -5, although the header says 3.
    const Case cases[] = {
        { 256, false, 3, 256 },
        { 257, true, -5, 256 },   // the 256 fields read still apply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ShellState state(16, 16);
        // -5 differs both from the header's 3 and from the -1 that a message without an id leaves.
        state.lastReplyId = -5;
        std::string body = "3/wallet?";
        for (int i = 1; i <= c.fields; ++i)
            body += (i > 1 ? "&credit=" : "credit=") + std::to_string(i);
        const ShellMessageResult r = handle(state, body);
        EXPECT_EQ(r.abandoned, c.abandoned);
        EXPECT_EQ(state.lastReplyId.load(), c.lastReplyId);
        EXPECT_EQ(state.values.credit.load(), c.credit);
    }
}

TEST(ShellMessagesTest, TermAndFailOnlyAsWholeCommand)
{
    static int quits = 0;
    struct Case { const char* body; bool terminated; bool failed; };
    const Case cases[] = {
        { "/term",         true,  false },
        { "term?",         true,  false },
        { "5/term?credit=0", true, false },
        { "/terminate",    false, false },
        { "/fail",         false, true  },
        { "/failed",       false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ShellState state(16, 16);
        // The counter is static, so the lambda can reach it without a capture; it outlives each
        // state and must be cleared for every row.
        quits = 0;
        state.quitCallback = [] { ++quits; };
        handle(state, c.body);
        EXPECT_EQ(state.values.terminated.load(), c.terminated);
        EXPECT_EQ(quits, c.terminated ? 1 : 0);
        EXPECT_EQ(state.values.failed.load(), c.failed);
    }
}

TEST(ShellMessagesTest, WindowCursorAndFlagFields)
{
    ShellState state(16, 16);
    RecordingWindow window;
    handle(state, "ini?show=1&cursor=1&border=1");   // no window yet: only the flags
    EXPECT_EQ(window.shown, -1);
    EXPECT_TRUE(state.values.cursor.load());
    EXPECT_TRUE(state.values.border.load());

    state.window = &window;
    // One message mixes empty, non-numeric and valid values, so a field without digits must not
    // stop the ones after it. The rtp value is checked both as an integer and as a float.
    handle(state, "ini?show=&cursor=0&border=x&crect=0,0,768,1360&rtp=92&gsounds=40&mId=1234");
    EXPECT_EQ(window.shown, 0);   // no digits hide the window
    EXPECT_EQ(window.cursor, 0);
    EXPECT_FALSE(state.values.cursor.load());
    EXPECT_FALSE(state.values.border.load());
    EXPECT_EQ(state.values.clientRect[2].load(), 768);
    EXPECT_EQ(state.values.clientRect[3].load(), 1360);
    EXPECT_EQ(state.values.returnPercentage.load(), 92);
    EXPECT_FLOAT_EQ(state.values.returnPercentageReal.load(), 92.0f);
    EXPECT_EQ(state.values.gameVolume.load(), 40);
    EXPECT_EQ(state.nextRequestId.load(), 1234);
}

TEST(ShellMessagesTest, AReplyEndsOnlyTheWaitForItsOwnId)
{
    ShellState state(16, 16);
    // begin() returns a ticket for this wait, and hasArrived() is asked about the ticket, not the
    // id.
    const std::uint64_t first = state.replyWait.begin(5);
    handle(state, "4/ini?credit=1");     // another request's reply
    handle(state, "/wallet?credit=2");   // a message with no id
    EXPECT_FALSE(state.replyWait.hasArrived(first));
    handle(state, "5/ini?credit=3");
    EXPECT_TRUE(state.replyWait.hasArrived(first));
    state.replyWait.end();

    // The shell may have the same id used again; the earlier wait's reply does not count.
    const std::uint64_t again = state.replyWait.begin(5);
    // Id 5 was answered during the first wait, yet the new ticket must start out unanswered until
    // another "5/" message comes.
    EXPECT_FALSE(state.replyWait.hasArrived(again));
    handle(state, "5/ini?credit=4");
    EXPECT_TRUE(state.replyWait.hasArrived(again));
    state.replyWait.end();

    // With nobody waiting, a reply ends nothing later.
    handle(state, "6/ini?credit=5");
    // The reply to 6 came before begin(6), so this wait starts unanswered.
    EXPECT_FALSE(state.replyWait.hasArrived(state.replyWait.begin(6)));
}
