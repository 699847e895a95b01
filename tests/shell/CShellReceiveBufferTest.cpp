// When the receive buffer holds whole messages, and what the walk hands on.
#include "shell/ShellFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> feedAndWalk(CShellReceiveBuffer& buffer, const std::vector<std::string>& reads)
{
    std::vector<std::string> messages;
    for (const std::string& read : reads) {
        buffer.acceptRead(read.data(), read.size());
        if (buffer.isComplete())
            buffer.walk([&](const char* m, std::size_t n) { messages.emplace_back(m + 1, n - 2); });
    }
    return messages;
}

} // namespace

TEST(CShellReceiveBufferTest, AssemblesReadsIntoMessages)
{
    struct Case { const char* name; std::vector<std::string> reads; std::vector<std::string> messages; };
    const Case cases[] = {
        { "one read",           { "\x02" "1/ini?a=1\x03" },                      { "1/ini?a=1" } },
        { "split over three",   { "\x02" "1/in", "i?a=", "1\x03" },              { "1/ini?a=1" } },
        { "two in one read",    { "\x02" "a\x03\x02" "b\x03" },                  { "a", "b" } },
        { "second half later",  { "\x02" "a\x03\x02" "b", "c\x03" },             { "a", "bc" } },
        // Stray bytes stay in front; the walk stops there and the message goes with them.
        { "stray bytes first",  { "xx", "\x02" "a\x03" },                         { } },
        { "stray after message",{ "\x02" "a\x03" "zz\x03" },                      { "a" } },
        { "unterminated only",  { "\x02" "abc" },                                 { } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShellReceiveBuffer buffer;
        EXPECT_EQ(feedAndWalk(buffer, c.reads), c.messages);
    }
}

TEST(CShellReceiveBufferTest, FullBufferWithoutEtxIsDroppedAndNextMessageIsKept)
{
    CShellReceiveBuffer buffer;
    const std::string head = "\x02" + std::string(CShellReceiveBuffer::kCapacity - 1, 'x');
    const std::vector<std::string> messages =
        feedAndWalk(buffer, { head, std::string(500, 'y'), "tail\x03" "junk", "\x02" "5/ok\x03" });
    EXPECT_EQ(messages, std::vector<std::string>{ "5/ok" });
    EXPECT_EQ(buffer.count(), 0u);
}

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
    struct Case { const char* text; bool ok; std::int32_t value; std::size_t used; };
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
        std::size_t used = 99;
        EXPECT_EQ(parseInt32(c.text, value, &used), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(used, c.used);
    }
}
