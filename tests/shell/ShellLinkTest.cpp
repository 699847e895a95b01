// The link over a loopback socket: ids, waits, acknowledgements, shutdown and a shell that goes away.
#include "shell/ShellLink.h"
#include "shell/ShellLinkArguments.h"

#include "Eventually.h"
#include "LoopbackPeer.h"
#include "engine/CEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Gives each test its own folder for the log and a link joined to a peer on the loopback that
// plays the shell. Replies are taken in on the link's own thread, so tests wait with eventually
// before they check a value, and with waitFor before they check what was sent.
class ShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep runs side by side, and the tests within one run,
        // from sharing a log.
        m_folder = std::filesystem::temp_directory_path() /
                   ("shell-link-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        CEngine::get().setPlatformVariablesPath(m_folder.string());   // the log lands here
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Returns once the peer has taken the connection, so a test may send from the shell's side
    // straight away. The peer stays with the caller.
    std::unique_ptr<ShellLink> connect(LoopbackPeer& peer)
    {
        auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", peer.port());
        EXPECT_EQ(link->getTransportState(), ShellLink::kSocketTransport);
        EXPECT_TRUE(peer.waitForConnection());
        return link;
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(ShellLinkTest, RequestIdsCountUpAndFollowNewNextId)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    EXPECT_EQ(link->send("freep", false), 1);
    EXPECT_EQ(link->send("freep", false), 2);
    // A frame is byte 2, the id, a slash, the text and byte 3. The literals are split after \x02
    // because a hex escape swallows every hex digit that follows: "\x021" would be one character.
    EXPECT_TRUE(peer.waitFor("\x02" "1/freep\x03" "\x02" "2/freep\x03"));

    peer.sendMessage("2/ini?mId=1234&credit=500");
    // The reply must have been handled before the next send, or that send could still take id 3
    // instead of the 1234 that mId asks for.
    ASSERT_TRUE(eventually([&] { return link->getLastReplyId() == 2; }));
    EXPECT_EQ(link->send("freep", false), 1234);
    EXPECT_EQ(link->send("freep", false), 1235);
    EXPECT_EQ(link->values().credit.load(), 500);
}

TEST_F(ShellLinkTest, HandshakeWaitsForReplyAndLateReplyStillAcknowledges)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    link->setReplyWaitMs(300);

    // A reply that never comes releases the sender after the wait, by the clock.
    const auto start = std::chrono::steady_clock::now();
    const ShellHandshake handshake = link->initialise({ "ver=1.2", "appId=Quillpot.B4" });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(handshake.queued);
    EXPECT_FALSE(handshake.replied);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    // Two seconds of slack for a busy machine, yet well below the usual 5 s wait, so it also shows
    // that the 300 ms setting was used.
    EXPECT_LT(waited, std::chrono::milliseconds(2300));
    EXPECT_TRUE(peer.waitFor("\x02" "1/ini?ver=1.2&appId=Quillpot.B4\x03"));

    // Its late reply still sets the values it carries.
    peer.sendMessage("1/ini?gsounds=40&mode=live");
    ASSERT_TRUE(eventually([&] { return link->values().gameVolume.load() == 40; }));
    EXPECT_TRUE(link->modeIs("live"));

    // Play start: the ack handler runs when the reply comes, however late.
    link->setReplyWaitMs(5000);
    peer.sendMessage("wallet?spendable=100&credit=100");
    // startPlay refuses a stake above the spendable amount, so the wallet has to arrive first.
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 100; }));
    EXPECT_TRUE(link->startPlay(50));
    // startPlay came back with no reply sent yet: a start is queued and acknowledged later, unlike
    // the handshake, which waits.
    EXPECT_FALSE(link->isPlayStartAcknowledged());
    // Refused without sending anything and without using up an id, which is why the real end below
    // is request 3 after ini (1) and newp (2).
    EXPECT_FALSE(link->endPlay());
    peer.sendMessage("2/newp?pId=77&spendable=50&credit=50");
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    EXPECT_EQ(link->values().playId.load(), 77);
    // Neither request is left waiting: the late handshake reply and the play's reply have both
    // been settled.
    EXPECT_EQ(link->pendingCount(), 0u);

    link->addWin(120);
    // Wins add up until the play ends: 120 + 30 = 150, the sum that the end request then carries.
    EXPECT_EQ(link->addWin(30), 150);
    EXPECT_TRUE(link->endPlay());
    EXPECT_EQ(link->getUnreportedWin(), 0);
    EXPECT_TRUE(peer.waitFor("\x02" "3/endp?pId=77&win=150\x03"));
}

TEST_F(ShellLinkTest, HandshakeSeesItsReplyWhateverSurroundsItInTheRead)
{
    struct Case { const char* name; std::string before; std::string after; };
    const Case cases[] = {
        { "a message right behind it", "",                    "\x02/wallet?credit=5\x03" },
        { "CR LF after each frame",    "",                    "\r\n\x02/ips?closed=0\x03\r\n" },
        { "stray bytes in front",      "\r\nhello",           "" },
        { "a wallet update first",     "\x02/wallet?bank=1\x03", "\x02/wallet?credit=5\x03" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        auto link = connect(peer);
        // initialise blocks its caller until the reply comes, so the shell's side has to answer
        // from another thread. If the request never arrives, nothing is sent and the replied check
        // fails.
        std::thread shell([&] {
            if (peer.waitFor("\x02" "1/ini?ver=1.2\x03"))
                peer.sendRaw(c.before + "\x02" "1/ini?mId=500&gsounds=80\x03" + c.after);
        });
        const auto start = std::chrono::steady_clock::now();
        const ShellHandshake handshake = link->initialise({ "ver=1.2" });
        const auto waited = std::chrono::steady_clock::now() - start;
        // Joined before the checks, because the thread uses the peer and the case by reference,
        // and destroying a thread that is still joinable ends the program.
        shell.join();
        EXPECT_TRUE(handshake.queued);
        EXPECT_TRUE(handshake.replied);
        EXPECT_LT(waited, std::chrono::milliseconds(4000)) << "the reply ends the wait, not the 5 s";
        EXPECT_EQ(link->values().gameVolume.load(), 80);
        // The mId from the same reply sets the next id, so the frame was read whole and not just
        // noticed.
        EXPECT_EQ(link->send("freep", false), 500);
    }
}

// The handshake's reply tells which play the shell holds open (a restarted game ends that one);
// it never becomes the game's own open play, which only a stake's reply sets.
TEST_F(ShellLinkTest, TheHandshakeReplyNamesTheShellsOpenPlay)
{
    // Keeps two answers apart: -1 means the shell said that no usable play is open, and nullopt
    // means it said nothing about it.
    struct Case { const char* reply; std::optional<std::int32_t> open; };
    const Case cases[] = {
        { "1/ini?credit=5&pId=11", 11 },
        { "1/ini?credit=5&pId=-1", -1 },            // none open
        { "1/ini?credit=5&pId=abc", -1 },           // no usable id: none
        { "1/ini?credit=5", std::nullopt },         // a shell that does not say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        LoopbackPeer peer;
        auto link = connect(peer);
        std::thread shell([&] {
            if (peer.waitFor("\x02" "1/ini?ver=1.2\x03"))
                peer.sendMessage(c.reply);
        });
        // Taken before the handshake, so the last check compares with the link's own starting
        // value instead of assuming one.
        const std::int32_t before = link->values().playId.load();
        const ShellHandshake handshake = link->initialise({ "ver=1.2" });
        shell.join();
        ASSERT_TRUE(handshake.replied);
        EXPECT_EQ(link->openPlayAtHandshake(), c.open);
        EXPECT_EQ(link->values().playId.load(), before);
    }
}

TEST_F(ShellLinkTest, EveryCompleteMessageTheShellSendsIsHandled)
{
    // The play start's reply sits among other messages; the last message marks the end.
    const std::string filler = "\x02/wallet?paying=0&currency=GBP&split=20,10F,0&pot=514,34,0\x03";
    // One filler is 59 bytes, so 40 of them make 2360 and the reply begins beyond the first 2048
    // bytes. It arrives only if the link keeps reading and joins frames that are split between
    // reads.
    std::string burst;
    for (int i = 0; i < 40; ++i)
        burst += filler;
    const std::string reply = "\x02" "1/newp?pId=9&spendable=50\x03";
    const std::string last = "\x02/wallet?credit=777\x03";
    struct Case { const char* name; std::string bytes; };
    // In the last case a new start byte comes before the old frame has ended: the unfinished piece
    // is dropped and the reply behind it still counts. The reply can carry a fixed id of 1 because
    // each case makes a new link whose first request is the play start.
    const Case cases[] = {
        { "a burst over 2048 bytes", burst + reply + burst + last },
        { "CR LF after each frame",  reply + "\r\n" + last + "\r\n" },
        { "stray text between",      "noise" + reply + " more noise " + last + "tail" },
        { "a frame that never ends", "\x02/wallet?cre" + reply + last },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        auto link = connect(peer);
        peer.sendMessage("/wallet?spendable=100");
        ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 100; }));
        ASSERT_TRUE(link->startPlay(50));
        peer.sendRaw(c.bytes);
        ASSERT_TRUE(eventually([&] { return link->values().credit.load() == 777; }));
        EXPECT_TRUE(link->isPlayStartAcknowledged());
        EXPECT_EQ(link->values().playId.load(), 9);
        EXPECT_EQ(link->values().spendable.load(), 50);
    }
}

TEST_F(ShellLinkTest, ShutdownSendsEndBeforeStopping)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    link->shutdown();
    EXPECT_TRUE(peer.waitFor("\x02" "1/end\x03"));
    // With the link's thread stopped the answer is -1, not an id, so a caller can tell this from a
    // request that was merely dropped.
    EXPECT_EQ(link->send("freep", false), -1);   // the thread is gone
}

TEST_F(ShellLinkTest, NoShellGivesStateTwoThenResponder)
{
    int freePort = 0;
    {
        LoopbackPeer probe;   // a port that was just free, closed again
        freePort = probe.port();
    }
    // Nobody listens on the port, yet create still returns a usable link; the failure shows only
    // in its transport state.
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", freePort);
    EXPECT_EQ(link->getTransportState(), ShellLink::kNoTransport);
    EXPECT_EQ(link->send("freep", false), 1);   // dropped, but it does not block
    // An empty function is turned down and the state stays as it was. A real one moves the link to
    // the responder without making a new link.
    EXPECT_FALSE(link->setResponder({}));
    EXPECT_TRUE(link->setResponder([](char*, std::size_t) { return 0; }));
    EXPECT_EQ(link->getTransportState(), ShellLink::kResponderTransport);

    // An empty server text cannot be turned into an address, and this ends in the same state as a
    // refused connection.
    auto unparsable = ShellLink::create(ShellLink::kSocketMode, 16, 16, "", 6669);
    EXPECT_EQ(unparsable->getTransportState(), ShellLink::kNoTransport);
    auto local = ShellLink::create(0, 16, 16);
    EXPECT_EQ(local->getTransportState(), ShellLink::kResponderTransport);
}

TEST_F(ShellLinkTest, ShellClosingMidPlayDoesNotFreezeTheGame)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    link->setReplyWaitMs(200);
    peer.sendMessage("wallet?spendable=100&credit=100");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 100; }));
    EXPECT_TRUE(link->startPlay(50));
    peer.closeConnection();
    // Gives the link's thread time to notice the closed socket before the next sends.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));

    // Every later request is dropped promptly instead of waiting on the dead socket for ever.
    const auto start = std::chrono::steady_clock::now();
    // A dropped request still gets an id, since the link's thread is running; -1 would mean that
    // it had stopped.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(link->send("sops?ops=1&state=1", false), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(link->endPlay());   // its start was never acknowledged
    link->shutdown();
}

TEST_F(ShellLinkTest, LampsSendOnlyChangesAndInputLinesLatch)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    // Lamps travel as one bit each: 7 and 3 give 128 + 8 = 136. Numbers 20 and -1 lie outside the
    // 16 lamps and are skipped without spoiling the rest.
    EXPECT_TRUE(link->setLamps(1, { 7, 3, 20, -1 }));
    EXPECT_TRUE(peer.waitFor("\x02" "1/sops?ops=136&state=1\x03"));
    EXPECT_FALSE(link->setLamps(1, { 7, 3 }));   // nothing changes
    // Lamp 7 changes from 1 to 2 and lamp 1 is new, so both are sent: 128 + 2 = 130. The call
    // before sent nothing, so this is request 2.
    EXPECT_TRUE(link->setLamps(2, { 7, 1 }));
    EXPECT_TRUE(peer.waitFor("\x02" "2/sops?ops=130&state=2\x03"));
    EXPECT_EQ(link->lampState(7), 2);
    EXPECT_EQ(link->lampState(3), 1);
    EXPECT_EQ(link->lampState(16), -1);

    peer.sendMessage("/ips?closed=128");
    ASSERT_TRUE(eventually([&] { return link->inputLine(7); }));
    EXPECT_FALSE(link->inputLine(5, 1));   // a latched press is read once
    EXPECT_TRUE(link->inputLine(5));
    EXPECT_FALSE(link->inputLine(5));
    EXPECT_FALSE(link->inputLine(16, 1));
    EXPECT_FALSE(link->inputLine(16));
}

TEST_F(ShellLinkTest, TermCallsQuitCallbackAndModeComparesWithoutCase)
{
    // Static, so the callback can reach it without a capture.
    static std::atomic<int> quits{0};
    LoopbackPeer peer;
    auto link = connect(peer);
    link->setQuitCallback([] { ++quits; });
    peer.sendMessage("/wallet?mode=Demo");
    peer.sendMessage("/term");
    // The mode was sent before the term message and messages are handled in order, so once the
    // quit is seen the mode is set too.
    ASSERT_TRUE(eventually([&] { return quits.load() == 1; }));
    EXPECT_TRUE(link->values().terminated.load());
    EXPECT_TRUE(link->modeIs("demo"));
    EXPECT_FALSE(link->modeIs("live"));
    EXPECT_EQ(link->modeIs(), "Demo");
}

TEST_F(ShellLinkTest, StartPlayNeedsSpendableMoneyAndARefusedStartEndsNothing)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    // A refused start takes no id: the accepted one further down is still request 1.
    EXPECT_FALSE(link->startPlay(50));   // spendable 0
    peer.sendMessage("wallet?spendable=50");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 50; }));
    EXPECT_TRUE(link->startPlay(50));
    peer.sendMessage("1/newp?pId=3&spendable=0");
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    EXPECT_TRUE(link->endPlay());
    EXPECT_TRUE(peer.waitFor("\x02" "2/endp?pId=3&win=0\x03"));

    // A refused start clears the last play's acknowledgement: no win goes out under its id.
    EXPECT_FALSE(link->startPlay(50));
    EXPECT_FALSE(link->isPlayStartAcknowledged());
    link->addWin(500);
    EXPECT_FALSE(link->endPlay());
    // The win is held back, not lost, while there is no acknowledged play to report it under.
    EXPECT_EQ(link->getUnreportedWin(), 500);
    EXPECT_TRUE(link->requestFreePlay());
    // Id 3 follows directly on the end of the first play, so the refused start and the refused end
    // sent nothing. Waiting for it also makes the search below sound, since an earlier end request
    // would have arrived first.
    EXPECT_TRUE(peer.waitFor("\x02" "3/freep\x03"));
    EXPECT_EQ(peer.received().find("endp?pId=3&win=500"), std::string::npos);
}

TEST_F(ShellLinkTest, AStakeReplyWithoutAValidPlayIdIsARefusalAndOnlyThatReplySetsTheId)
{
    struct Case { const char* reply; std::int32_t playId; };
    const Case cases[] = {
        { "pId=12",         12 },
        { "pId=0",           0 },   // the built-in responder numbers its plays from 0
        { "pId=abc",        -1 },
        { "pId=",           -1 },
        { "pId=2147483648", -1 },   // beyond 32 bits
        { "pId=7x",         -1 },
        { "pId=-1",         -1 },
        { "spendable=50",   -1 },   // no play id at all
    };
    LoopbackPeer peer;
    auto link = connect(peer);
    peer.sendMessage("wallet?spendable=5000");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 5000; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Read before the start, which uses it up; the reply must carry this id to be taken as the
        // answer.
        const std::int32_t id = link->getNextRequestId();
        ASSERT_TRUE(link->startPlay(50));
        peer.sendMessage(std::to_string(id) + "/newp?" + c.reply);
        // Each start clears the acknowledgement of the one before, or this wait would end at once
        // on the last case's reply. A refusal also counts as acknowledged; only the id of -1 tells
        // it apart.
        ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
        EXPECT_EQ(link->values().playId.load(), c.playId);
    }

    // An unsolicited wallet message, or a late end reply, never moves the open play's id.
    const std::int32_t id = link->getNextRequestId();
    ASSERT_TRUE(link->startPlay(50));
    peer.sendMessage(std::to_string(id) + "/newp?pId=40");
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    peer.sendMessage("/wallet?pId=41&credit=321");
    peer.sendMessage("99/endp?pId=39&credit=322");
    // The 322 comes with the second message, so both have been handled by the time the id is
    // checked.
    ASSERT_TRUE(eventually([&] { return link->values().credit.load() == 322; }));
    EXPECT_EQ(link->values().playId.load(), 40);
    link->addWin(100);
    EXPECT_TRUE(link->endPlay());
    EXPECT_TRUE(peer.waitFor("endp?pId=40&win=100\x03"));
}

TEST_F(ShellLinkTest, OnlyTheLastStartsOwnReplyAcknowledgesIt)
{
    LoopbackPeer peer;
    auto link = connect(peer);
    peer.sendMessage("wallet?spendable=100");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 100; }));
    ASSERT_TRUE(link->startPlay(50));   // request 1: its reply is late
    ASSERT_TRUE(link->startPlay(50));   // request 2
    EXPECT_TRUE(peer.waitFor("\x02" "1/newp?spend=50\x03" "\x02" "2/newp?spend=50\x03"));

    peer.sendMessage("1/newp?pId=3");
    // Waits for the reply id because the acknowledgement is expected not to change, and an
    // unchanged value gives nothing to wait for.
    ASSERT_TRUE(eventually([&] { return link->getLastReplyId() == 1; }));
    EXPECT_FALSE(link->isPlayStartAcknowledged()) << "the first start's reply is not the last start's";
    link->addWin(200);
    // The refused end leaves the 200 in place, and it goes out under play 4 once the second start
    // is acknowledged.
    EXPECT_FALSE(link->endPlay());

    peer.sendMessage("2/newp?pId=4");
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    EXPECT_TRUE(link->endPlay());
    EXPECT_TRUE(peer.waitFor("\x02" "3/endp?pId=4&win=200\x03"));
    // The trailing "&" limits the search to play 3 itself, not ids that merely begin with 3.
    EXPECT_EQ(peer.received().find("pId=3&"), std::string::npos);
}

TEST(ShellLinkArgumentsTest, ServerAndPortFromCommandLine)
{
    struct Case { std::vector<const char*> argv; const char* server; int port; };
    // A port that is not a number gives 0, not the default, and an empty server stays empty. When
    // an option is repeated the last one wins, and "-x" and "port=3" without its dash are passed
    // over.
    const Case cases[] = {
        { { "torbelle" },                                        "127.0.0.1", 6669 },
        { { "torbelle", "-server=10.0.0.5", "-port=7000" },      "10.0.0.5",  7000 },
        { { "torbelle", "-port=abc" },                           "127.0.0.1", 0 },
        { { "torbelle", "-server=" },                            "",          6669 },
        { { "torbelle", "-port=1", "-x", "-port=2", "port=3" },  "127.0.0.1", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.size());
        const ShellLinkArguments a = ShellLinkArguments::fromCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(a.server, c.server);
        EXPECT_EQ(a.port, c.port);
    }
}
