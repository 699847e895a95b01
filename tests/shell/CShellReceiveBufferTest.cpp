// When the receive buffer holds whole messages, and what the walk hands on.
#include "shell/ShellFraming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each write is read as the link reads a socket: at most the room left, the rest at the next read.
std::vector<std::string> feedAndWalk(CShellReceiveBuffer& buffer, const std::vector<std::string>& writes)
{
    std::vector<std::string> messages;
    for (const std::string& write : writes) {
        std::size_t done = 0;
        // Ends only if the buffer makes room again. Were it to stay full after a read, n would be
        // 0 and done would stop moving.
        do {
            const std::size_t n = std::min(write.size() - done, buffer.room());
            buffer.acceptRead(write.data() + done, n);
            done += n;
            // The walk hands on a message with its STX and ETX, and the body lies between them:
            // for the three bytes of a framed "a", it starts at m + 1 and is 3 - 2 = 1 long.
            if (buffer.isComplete())
                buffer.walk([&](const char* m, std::size_t length) { messages.emplace_back(m + 1, length - 2); });
        } while (done < write.size());
    }
    return messages;
}

std::string framed(const std::string& body)
{
    return "\x02" + body + "\x03";
}

} // namespace

TEST(CShellReceiveBufferTest, AssemblesReadsIntoMessages)
{
    struct Case { const char* name; std::vector<std::string> reads; std::vector<std::string> messages; };
    // The literals are split after \x02 because a hex escape takes in every hex digit that
    // follows: "\x02a" in one piece would be the single character 0x2a.
    const Case cases[] = {
        { "one read",           { "\x02" "1/ini?a=1\x03" },                      { "1/ini?a=1" } },
        { "split over three",   { "\x02" "1/in", "i?a=", "1\x03" },              { "1/ini?a=1" } },
        { "two in one read",    { "\x02" "a\x03\x02" "b\x03" },                  { "a", "b" } },
        { "second half later",  { "\x02" "a\x03\x02" "b", "c\x03" },             { "a", "bc" } },
        // Bytes outside a frame are skipped up to the next STX.
        { "stray bytes first",  { "xx", "\x02" "a\x03" },                         { "a" } },
        { "stray after message",{ "\x02" "a\x03" "zz\x03" },                      { "a" } },
        { "CR LF after frames", { "\x02" "a\x03\r\n\x02" "b\x03\r\n", "\x02" "c", "\x03\r\n" }, { "a", "b", "c" } },
        { "text between",       { "hello\x02" "a\x03 junk \x03\x02" "b\x03" "tail" }, { "a", "b" } },
        { "reopened before ETX",{ "\x02" "lost\x02" "a\x03" },                    { "a" } },
        { "unterminated only",  { "\x02" "abc" },                                 { } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new buffer for each row, since some rows end with an unfinished message that would run
        // into the next.
        CShellReceiveBuffer buffer;
        EXPECT_EQ(feedAndWalk(buffer, c.reads), c.messages);
    }
}

TEST(CShellReceiveBufferTest, FullBufferWithoutEtxIsDroppedAndNextMessageIsKept)
{
    CShellReceiveBuffer buffer;
    // STX and kCapacity - 1 characters fill the buffer to the last byte with no ETX in it.
    const std::string head = "\x02" + std::string(CShellReceiveBuffer::kCapacity - 1, 'x');
    const std::vector<std::string> messages =
        feedAndWalk(buffer, { head, std::string(500, 'y'), "tail\x03" "junk", "\x02" "5/ok\x03" });
    // The ETX after "tail" belongs to the dropped message and must not bring out a piece of it;
    // "junk" lies outside a frame.
    EXPECT_EQ(messages, std::vector<std::string>{ "5/ok" });
    EXPECT_EQ(buffer.count(), 0u);
}

TEST(CShellReceiveBufferTest, ABurstLargerThanTheBufferLosesNoWholeMessage)
{
    // Forty messages, a reply, forty more: over 2048 bytes in one write, so a read ends inside
    // a message; the whole ones are handed on and the tail waits for the rest.
    const std::string filler = "/wallet?paying=0&currency=GBP&split=20,10F,0&pot=514,34,0";
    std::string burst;
    std::vector<std::string> expected;
    // Message 40 is the reply, with 40 on either side. The number at the end of the others makes
    // each body different, so a lost, doubled or swapped one shows.
    for (int i = 0; i < 81; ++i) {
        const std::string body = i == 40 ? "7/newp?pId=12&spendable=50" : filler + "&n=" + std::to_string(i);
        burst += framed(body) + "\r\n";
        expected.push_back(body);
    }
    // A read takes no more than kCapacity bytes, so a burst over twice that size needs at least
    // three reads.
    ASSERT_GT(burst.size(), 2 * CShellReceiveBuffer::kCapacity);
    CShellReceiveBuffer buffer;
    EXPECT_EQ(feedAndWalk(buffer, { burst }), expected);
    EXPECT_EQ(buffer.count(), 0u);
}

TEST(CShellReceiveBufferTest, OnlyAMessageLargerThanTheBufferIsDropped)
{
    CShellReceiveBuffer buffer;
    // 13 characters of text, kCapacity more and the two frame bytes: 15 over what the buffer can
    // hold.
    const std::string huge = framed("/wallet?mode=" + std::string(CShellReceiveBuffer::kCapacity, 'x'));
    const std::string exact = framed(std::string(CShellReceiveBuffer::kCapacity - 2, 'y'));   // fills it exactly
    // The small messages around the two big ones show that dropping one costs its neighbours
    // nothing.
    const std::vector<std::string> messages = feedAndWalk(buffer, { framed("a"), huge, framed("b"), exact, framed("c") });
    EXPECT_EQ(messages, (std::vector<std::string>{ "a", "b", std::string(CShellReceiveBuffer::kCapacity - 2, 'y'), "c" }));
}

// After a walk that leaves nothing over, the buffer starts with an ETX. That byte must count
// neither as a complete message nor as the inside of one.
TEST(CShellReceiveBufferTest, WalkClearsToLeadingEtx)
{
    CShellReceiveBuffer buffer;
    feedAndWalk(buffer, { "\x02" "a\x03" });
    EXPECT_EQ(buffer.data()[0], kEtx);
    EXPECT_FALSE(buffer.isComplete());
    EXPECT_FALSE(buffer.isInMessage());
}

TEST(ShellFramingTest, FramesAndParses)
{
    EXPECT_EQ(frameRequest(12, "freep"), "\x02" "12/freep\x03");
    // The field used is the number of characters consumed, blanks and sign included, and is
    // checked for failed parses too.
    struct Case { const char* text; bool ok; std::int32_t value; std::size_t used; };
    // "  -7" uses two blanks, the sign and a digit, so 4; "42&x" stops at the '&' after 2.
    // 4294967296 is 2^32, which would wrap to 0 in 32 bits: it has to fail, with all 10 digits
    // consumed.
    const Case cases[] = {
        { "42&x",        true,  42,  2 },
        { "  -7",        true,  -7,  4 },
        { "+3",          true,   3,  2 },
        { "",            false,  0,  0 },
        { "-",           false,  0,  1 },
        { "4294967296",  false,  0, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int32_t value = 0;
        // No row expects 99, so a parse that leaves the count unset is noticed.
        std::size_t used = 99;
        EXPECT_EQ(parseInt32(c.text, value, &used), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(used, c.used);
    }
}
