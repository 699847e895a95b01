// The built-in responder: the handshake values, its wallet, free play and the keyboard buttons.
#include "shell/ShellResponder.h"

#include "engine/CClock.h"
#include "shell/IShellKeyboard.h"
#include "shell/ShellLink.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Checks the responder in two ways. Some tests reach it through a ShellLink and read the effects
// from the link's ShellValues; replies can arrive after the call returns, so they poll with
// eventually. Others call respond directly with one buffer that holds the request going in and the
// reply coming out. FakeKeyboard supplies a last key and two counters, atomic because the link may
// read them from another thread.
struct FakeKeyboard : IShellKeyboard {
    char lastKeyCharacter() const override { return key.load(); }
    std::uint32_t keyDownCount() const override { return downs.load(); }
    std::uint32_t keyUpCount() const override { return ups.load(); }
    // The key is set before the counter rises, so a reader that sees the new count also finds its
    // key.
    void press(char k) { key = k; ++downs; }
    void release(char k) { key = k; ++ups; }
    std::atomic<char> key{0};
    std::atomic<std::uint32_t> downs{0};
    std::atomic<std::uint32_t> ups{0};
};

std::unique_ptr<ShellLink> linkWithResponder(const IShellKeyboard* keyboard = nullptr,
                                             ShellResponderSettings settings = {})
{
    auto link = ShellLink::create(0, 16, 16);
    link->installBuiltInResponder(settings, keyboard);
    return link;
}

} // namespace

TEST(ShellResponderTest, HandshakeGivesTheResponderIdentity)
{
    ShellResponderSettings settings;
    settings.profileFolder = "/tmp/profiles/";
    settings.userName = "someone";
    auto link = linkWithResponder(nullptr, settings);
    ASSERT_TRUE(link->initialise({ "ver=1.2", "appId=Quillpot.B4" }));
    const ShellValues& v = link->values();
    EXPECT_EQ(link->getLastReplyId(), 1);
    EXPECT_EQ(link->getNextRequestId(), 1234);
    EXPECT_EQ(v.stakes[0].load(), 50);
    EXPECT_EQ(v.prizes[0].load(), 7000);
    EXPECT_EQ(v.stakes[1].load(), 100);
    EXPECT_EQ(v.prizes[1].load(), 7000);
    EXPECT_TRUE(link->modeIs("live"));
    EXPECT_EQ(v.getVarsRoot(), "/tmp/profiles/live");
    EXPECT_TRUE(v.cursor.load());
    EXPECT_TRUE(v.border.load());
    EXPECT_EQ(v.gameVolume.load(), 100);
    EXPECT_EQ(v.clientRect[3].load(), 1360);
    // The first request after the handshake goes out under the id the handshake gave.
    EXPECT_EQ(link->send("freep", false), 1234);
}

TEST(ShellResponderTest, SettingsComeFromEnvironmentAndArguments)
{
    ::setenv(ShellResponderSettings::kProfileVariable, "/srv/p/", 1);
    ::setenv(ShellResponderSettings::kPasswordVariable, "elsewhere", 1);
    // Read while both variables are set; they are removed straight after so that later tests in
    // this process do not see them.
    ShellResponderSettings settings = ShellResponderSettings::fromEnvironment();
    ::unsetenv(ShellResponderSettings::kProfileVariable);
    ::unsetenv(ShellResponderSettings::kPasswordVariable);
    EXPECT_EQ(settings.profileFolder, "/srv/p/");
    EXPECT_EQ(settings.password, "elsewhere");
    EXPECT_EQ(settings.userName, "tovi");
    EXPECT_TRUE(settings.applyArgument("-responder-user=ann"));
    EXPECT_FALSE(settings.applyArgument("-responder-password=x"));
    EXPECT_EQ(settings.userName, "ann");
    EXPECT_EQ(ShellResponderSettings{}.profileFolder,
              "Z:/projects/[ Hollowmere Ltd ]/AWP/CatC/Torbelle/StatisticProfile/");
}

TEST(ShellResponderTest, FreePlayOnceAndPlaysOnlyTakeStakes)
{
    auto link = linkWithResponder();
    ASSERT_TRUE(link->initialise({ "ver=1.2" }));
    const ShellValues& v = link->values();

    ASSERT_TRUE(link->requestFreePlay());
    ASSERT_TRUE(eventually([&] { return v.credit.load() == 3000; }));
    EXPECT_EQ(v.spendable.load(), 3000);

    ASSERT_TRUE(link->startPlay(100));
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    EXPECT_EQ(v.credit.load(), 2900);
    EXPECT_EQ(v.playId.load(), 0);
    link->addWin(400);
    ASSERT_TRUE(link->endPlay());
    ASSERT_TRUE(link->requestFreePlay());   // credit left: nothing changes, same wallet reported
    // The expected result is no change, so there is nothing to poll for; the wait gives a wrong
    // reply time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(v.credit.load(), 2900);   // the win is never paid into this wallet
    EXPECT_EQ(v.spendable.load(), 2900);
    EXPECT_EQ(v.bank.load(), 0);

    EXPECT_TRUE(link->setLamps(1, { 7 }));   // unanswered requests do not upset the next
    ASSERT_TRUE(link->startPlay(50));
    ASSERT_TRUE(eventually([&] { return v.credit.load() == 2850; }));
    EXPECT_EQ(v.playId.load(), 1);
}

TEST(ShellResponderTest, ReplyToEveryRequestKindInOrderOfTests)
{
    struct Case { const char* request; const char* reply; };
    // The literals are split after \x02 because a hex escape takes in every hex digit that
    // follows, so \x021 would be one character. Each case starts from an empty wallet: a stake of
    // 50 gives -50, and the win of 80 in endp is not added.
    const Case cases[] = {
        { "\x02" "1/ini?ver=1.2\x03",      "\x02" "1/ini?mId=1234&" },
        { "\x02" "5/newp?spend=50\x03",    "\x02" "5/newp?pId=0&spendable=-50&credit=-50&bank=0\x03" },
        { "\x02" "6/newp?pId=9\x03",       "\x02" "6/newp?pId=9\x03" },
        { "\x02" "7/endp?pId=1&win=80\x03","\x02" "7/endp?pId=0&spendable=0&credit=0&bank=0\x03" },
        { "\x02" "8/end\x03",              "\x02" "/end\x03" },
        { "\x02" "9/freep\x03",            "\x02" "/wallet?spendable=3000&credit=3000&bank=0\x03" },
        { "\x02" "10/transfer\x03",        "" },
        { "\x02" "11/sops?ops=1&state=1\x03", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request + 1);
        ShellResponder responder(ShellResponderSettings{});
        char buffer[2049] = {};
        std::strcpy(buffer, c.request);
        const int length = responder.respond(buffer, 2048);
        // Only the listed length is compared, so ini can give just the start of its reply. An
        // empty reply passes here whatever comes back, which is why the length is checked next.
        EXPECT_EQ(std::string(buffer, length).substr(0, std::strlen(c.reply)), c.reply);
        EXPECT_EQ(length == 0, std::strlen(c.reply) == 0);
        if (length == 0) {
            EXPECT_EQ(buffer[0], '\x03');
        }
    }
}

TEST(ShellResponderTest, KeysCloseLinesEightToFifteenAndOpenAfterHalfASecond)
{
    // With a manual clock the half second passes only through advanceMs. The setting outlives this
    // test unless it is put back at the end.
    CClock::setManual(true);
    FakeKeyboard keyboard;
    ShellResponder responder(ShellResponderSettings{}, &keyboard);
    char buffer[2049] = {};
    const auto call = [&] {
        // A leading \x03 means no request, which lets the responder send a report of its own.
        buffer[0] = '\x03';
        const int n = responder.respond(buffer, 2048);
        return std::string(buffer, n);
    };

    keyboard.press('1');
    EXPECT_EQ(call(), "");   // the first call only records the counters
    keyboard.press('1');
    EXPECT_EQ(call(), "\x02" "/ips?closed=256\x03");
    keyboard.press('8');
    // Key n closes line n + 7 and the report is a mask of closed lines: 1 << 8 is 256 for key 1, 1
    // << 15 is 32768 for key 8, together 33024.
    EXPECT_EQ(call(), "\x02" "/ips?closed=33024\x03");
    keyboard.release('8');
    EXPECT_EQ(call(), "\x02" "/ips?closed=256\x03");
    keyboard.press('9');   // not a button key
    EXPECT_EQ(call(), "");

    CClock::advanceMs(499);
    EXPECT_EQ(call(), "");
    CClock::advanceMs(2);
    EXPECT_EQ(call(), "\x02" "/ips?closed=0\x03");   // held past half a second: opens by itself
    keyboard.release('1');
    EXPECT_EQ(call(), "");                            // and the late release sends nothing
    CClock::setManual(false);
}

TEST(ShellResponderTest, KeyboardReportsReachTheLinkInputLines)
{
    // Declared before the link, so it is destroyed after it and the link's pointer stays valid.
    FakeKeyboard keyboard;
    auto link = linkWithResponder(&keyboard);
    // Lets the link make the first keyboard call, which only records the counters; a press counted
    // before it would not be reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    keyboard.press('3');   // line 10
    ASSERT_TRUE(eventually([&] { return link->inputLine(10); }));
    keyboard.release('3');
    ASSERT_TRUE(eventually([&] { return !link->inputLine(10); }));
}
