// The shell's side: cutting the game's byte stream into requests and reading their fields.
#include "shell/ShellRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the splitter and the request parser separately, each from a table of cases. Reads go into a
// fresh CShellRequestSplitter one at a time and finished bodies are drained after each, so a body
// cut across two reads depends on what the splitter keeps between them. The bodies have the shape
// parseShellRequest takes: an optional number and slash, a command, then fields after a question
// mark.
TEST(CShellRequestSplitterTest, CutsStreamIntoBodies)
{
    struct Case { const char* name; std::vector<std::string> reads; std::vector<std::string> bodies; };
    // A second STX discards the unfinished body before it, so "1/ab" vanishes. The 3000-byte body
    // is dropped whole, and its late ETX yields no empty body.
    const Case cases[] = {
        { "two in one",         { "\x02" "1/ini?a=1\x03\x02" "2/end\x03" },    { "1/ini?a=1", "2/end" } },
        { "split",              { "\x02" "5/fr", "eep\x03" },                  { "5/freep" } },
        { "stray bytes",        { "xx\x02" "5/freep\x03" "yy" },               { "5/freep" } },
        { "unterminated first", { "\x02" "1/ab\x02" "2/cd\x03" },              { "2/cd" } },
        { "oversized dropped",  { "\x02" + std::string(3000, 'a'), "\x03\x02" "3/ok\x03" }, { "3/ok" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShellRequestSplitter splitter;
        std::vector<std::string> bodies;
        std::string body;
        for (const std::string& read : c.reads) {
            splitter.feed(read.data(), read.size());
            // One read can complete several bodies, hence a loop and not a single call.
            while (splitter.next(body))
                bodies.push_back(body);
        }
        EXPECT_EQ(bodies, c.bodies);
    }
}

TEST(CShellRequestSplitterTest, ParsesRequestsAndFields)
{
    struct Case { const char* body; std::int32_t id; const char* command; const char* fields; };
    // A prefix that is not a number gives id -1 but is still cut off, as in "x1/ini".
    const Case cases[] = {
        { "12/newp?spend=50",   12, "newp", "spend=50" },
        { "3/end",               3, "end",  "" },
        { "freep",              -1, "freep", "" },
        { "x1/ini?a=b/c",       -1, "ini",  "a=b/c" },
        { "7/ini?varsRoot=a/b",  7, "ini",  "varsRoot=a/b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto request = parseShellRequest(c.body);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->id, c.id);
        EXPECT_EQ(request->command, c.command);
        EXPECT_EQ(request->fields, c.fields);
    }
    EXPECT_FALSE(parseShellRequest("5/").has_value());
    EXPECT_EQ(shellRequestField("pId=3&win=250", "win").value(), "250");
    // An absent name gives nullopt, while "win=" gives an empty value, so a caller can tell the
    // two apart.
    EXPECT_EQ(shellRequestField("pId=3&winx=250", "win"), std::nullopt);
    EXPECT_EQ(shellRequestField("win=", "win").value(), "");
    EXPECT_EQ(shellRequestField("a=1&&spend=9", "spend").value(), "9");
}
