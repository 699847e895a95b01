// The cabinet simulator: its wallet rules, its replies, and whole sessions against the built
// program, driven by a game-side client of the test's own and by the game's shell link.
#include "CCabinetLedger.h"
#include "CCabinetSession.h"
#include "CCabinetWallet.h"
#include "shell/ShellLink.h"
#include "tests/tools/CabinetProcess.h"
#include "tests/tools/ShellCommand.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <optional>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace cabinettest;

namespace {

namespace fs = std::filesystem;

// The process id and the running test's name keep parallel runs and different tests apart. It must
// be called from inside a test, because current_test_info() is null elsewhere. The caller removes
// the folder; a test that stops at a failed ASSERT leaves it behind.
fs::path tempFolder(const char* tag)
{
    const fs::path folder = fs::temp_directory_path() /
                            (std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    return folder;
}

// A game-side client of its own: frames requests and collects the shell's messages.
class RawGame {
public:
    // The constructor makes one attempt and does not retry, so the cabinet must already be
    // listening. A failure shows only in connected(), which a test should check before its first
    // request.
    explicit RawGame(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawGame() { ::close(m_socket); }
    bool connected() const { return m_connected; }

    /// Sends "id/text" framed and returns the message that answers that id.
    std::string request(int id, const std::string& text)
    {
        // A frame is the byte 0x02, the message and the byte 0x03, so request(1, "ini") sends
        // "1/ini" between the two. MSG_NOSIGNAL turns a write to a closed connection into an error
        // return; without it SIGPIPE would end the whole test program.
        const std::string framed = "\x02" + std::to_string(id) + "/" + text + "\x03";
        ::send(m_socket, framed.data(), framed.size(), MSG_NOSIGNAL);
        // Messages that arrive before the answer are read and dropped, so a test that wants one of
        // them must call until() for it before making the next request. Only the latest money
        // message survives, in lastMoney.
        return until(std::to_string(id) + "/");
    }
    /// Reads messages until one begins with prefix; returns it (empty after 3 s).
    std::string until(const std::string& prefix)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t stx = m_bytes.find('\x02');
            // The end byte is looked for from the start byte onwards, so a stray one before the
            // frame is not taken for its end. If either is absent, the partial frame stays in
            // m_bytes until more data arrives.
            const std::size_t etx = m_bytes.find('\x03', stx == std::string::npos ? 0 : stx);
            if (stx != std::string::npos && etx != std::string::npos) {
                const std::string message = m_bytes.substr(stx + 1, etx - stx - 1);
                m_bytes.erase(0, etx + 1);
                // This comes before the prefix test so that money in a message nobody waits for is
                // kept as well.
                if (message.find("spendable=") != std::string::npos)
                    lastMoney = message;
                if (message.rfind(prefix, 0) == 0)
                    return message;
                // Goes back for the next frame already in the buffer. Polling here instead could
                // wait for bytes that have been received already.
                continue;
            }
            // The short wait of 50 ms lets the loop look at its 3 s deadline again even when the
            // cabinet sends nothing.
            pollfd fd{m_socket, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
            // Zero means the cabinet closed the connection and a negative value is an error; both
            // end the wait at once with an empty result.
            if (n <= 0)
                break;
            m_bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return "";
    }

    // The last whole message seen with a "spendable=" field, whichever call read it; empty until
    // one has arrived.
    std::string lastMoney;

private:
    int m_socket = -1;
    bool m_connected = false;
    // Bytes received but not yet returned. It outlives a call, because one recv may bring several
    // frames or only part of one.
    std::string m_bytes;
};

} // namespace

// One wallet goes through all the rows, so each row's figures depend on those above it. Inserting
// or moving a row changes the later figures, the play ids and the list of ledger events at the
// end.
TEST(TorbelleCabinetTest, WalletPaysEachPlayOnceAndOnlyTheBankIsCollectable)
{
    // "end" ends play `play` (0: no play id) with win `amount` (-1: no win amount).
    struct Step { const char* what; std::int32_t amount; std::int32_t play; bool ok; std::int32_t credit; std::int32_t bank; };
    const Step steps[] = {
        { "coin",      120, 0, true,   120,   0 },
        { "stake",     100, 0, true,    20,   0 },   // play 1
        { "end",       300, 1, true,    20, 300 },
        { "end",       300, 1, false,   20, 300 },   // a second end of play 1 pays nothing
        { "stake",      50, 0, true,     0, 270 },   // play 2: 20 from credit, 30 from bank
        { "end",         0, 2, true,     0, 270 },   // a win of 0 still ends the play
        { "stake",     500, 0, false,    0, 270 },   // not covered: nothing moves
        { "end",       100, 0, false,    0, 270 },   // the refused stake's end has no play id
        { "end",       100, 9, false,    0, 270 },   // never issued
        { "stake",      50, 0, true,     0, 220 },   // play 3
        { "stake",      50, 0, true,     0, 170 },   // play 4 leaves play 3 behind
        { "end",       400, 3, false,    0, 170 },
        { "end",       -10, 4, false,    0, 170 },   // negative: refused, and play 4 has ended
        { "end",        40, 4, false,    0, 170 },
        { "free",     3000, 0, true,  3000, 170 },   // credit was 0
        { "free",     3000, 0, false, 3000, 170 },
        { "collect",     0, 0, true,  3000,   0 },   // only the bank is paid out
        { "coin", 0x7fffffff, 0, false, 3000, 0 },   // would leave 32 bits
        { "transfer",    0, 0, false, 3000,   0 },
        { "refund",      0, 0, true,     0,   0 },   // the operator's refund pays credit too
        { "refund",      0, 0, false,    0,   0 },
    };
    const fs::path folder = tempFolder("cabinet-wallet");
    CCabinetLedger ledger;
    std::string error;
    ASSERT_TRUE(ledger.open((folder / "ledger.jsonl").string(), error)) << error;
    CCabinetWallet wallet(&ledger);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.amount) + " play " + std::to_string(s.play));
        const std::string what = s.what;
        bool ok = false;
        if (what == "coin")     ok = wallet.insertCoin(s.amount);
        if (what == "stake")    ok = wallet.takeStake(s.amount).accepted;
        // The table's 0 becomes an absent id here, which the wallet must refuse just as it refuses
        // an id it never issued.
        if (what == "end")      ok = wallet.endPlay(s.play > 0 ? std::optional<std::int32_t>(s.play) : std::nullopt, s.amount).accepted;
        // These calls return an amount, and zero counts as a refusal: a second free play while
        // credit is 3000, or a transfer with an empty bank.
        if (what == "free")     ok = wallet.grantFreePlay(s.amount) > 0;
        if (what == "transfer") ok = wallet.transfer() > 0;
        if (what == "collect")  ok = wallet.collect() > 0;
        if (what == "refund")   ok = wallet.refund() > 0;
        EXPECT_EQ(ok, s.ok);
        const WalletFigures f = wallet.figures();
        EXPECT_EQ(f.credit, s.credit);
        EXPECT_EQ(f.bank, s.bank);
        // Credit and bank can both be staked, but only the bank can be collected or transferred.
        // After the free play that makes 3170 spendable and 170 collectable.
        EXPECT_EQ(f.spendable, s.credit + s.bank);
        EXPECT_EQ(f.collectable, s.bank);
        EXPECT_EQ(f.transferable, s.bank);
    }
    // Play 4 was closed by its negative win, so an end without any win amount is refused too. This
    // call adds the last winRefused to the ledger.
    EXPECT_FALSE(wallet.endPlay(4, std::nullopt).accepted);

    // One line per event, refusals included with their reason; the money lines add up.
    std::ifstream lines(folder / "ledger.jsonl");
    std::string line;
    std::vector<std::string> events;
    long balance = 0;
    while (std::getline(lines, line)) {
        // The 10 is the length of the text searched for, so the event's name begins at this
        // position and runs up to the next quote.
        const std::size_t at = line.find("\"event\": \"") + 10;
        const std::string event = line.substr(at, line.find('"', at) - at);
        events.push_back(event);
        const long amount = numberIn(line, "amount");
        if (event == "coin" || event == "win" || event == "free")
            balance += amount;
        if (event == "stake" || event == "collect" || event == "refund")
            balance -= amount;
        // Holds in both directions: a refusal must give its reason, and an event that went through
        // must not carry one.
        EXPECT_EQ(event.find("Refused") != std::string::npos, line.find("\"reason\": ") != std::string::npos) << line;
        // Each line holds the figures as they stand after its event. The first three give 120,
        // then 120 - 100 = 20, then 20 + 300 = 320, which is credit 20 plus bank 300. Refused
        // amounts are left out of the balance.
        EXPECT_EQ(numberIn(line, "credit") + numberIn(line, "bank"), balance) << line;
    }
    // There are 18 events for 21 rows and the extra end. Four rows that change nothing leave no
    // line: the second free play, the coin that is too large, the transfer from an empty bank and
    // the second refund.
    const std::vector<std::string> expected{
        "coin", "stake", "win", "winRefused", "stake", "win", "stakeRefused", "winRefused", "winRefused",
        "stake", "stake", "winRefused", "winRefused", "winRefused", "free", "collect", "refund", "winRefused",
    };
    EXPECT_EQ(events, expected);
    fs::remove_all(folder);
}

// Calls the session directly, without a socket: handle() takes one message without its frame bytes
// and returns the messages to send, the reply first. The wallet has no ledger here.
TEST(TorbelleCabinetTest, SessionRepliesCarryTheConfigurationAndTheMoney)
{
    CabinetConfig config;
    config.rtp = 92;
    config.sap = "100:5000|200:9000";
    config.mode = "demo";
    config.varsRoot = "/srv/vars";
    // The handshake passes this on as mId. The requests below number themselves from 78.
    config.firstRequestId = 77;
    CCabinetWallet wallet;
    CCabinetSession session(config, wallet);

    const std::string ini = session.handle("1/ini?ver=1.2&appId=Quillpot.B4").at(0);
    for (const char* field : { "1/ini?", "mId=77", "sap=100:5000|200:9000", "mode=demo", "varsRoot=/srv/vars",
                               "rtp=92", "spendable=0", "credit=0", "bank=0", "transferable=0", "paying=0" }) {
        SCOPED_TRACE(field);
        EXPECT_NE(ini.find(field), std::string::npos) << ini;
    }
    EXPECT_NE(session.handle("78/freep").at(0).find("credit=3000"), std::string::npos);
    EXPECT_NE(session.handle("79/newp?spend=100").at(0).find("pId=1"), std::string::npos);
    EXPECT_NE(session.handle("80/endp?pId=1&win=250").at(0).find("bank=250"), std::string::npos);
    // The lamps are a bit mask: 136 = 128 + 8, which sets lamps 7 and 3. The state 2 is stored as
    // given, and with lamp 7 in that state Start counts as lit.
    session.handle("81/sops?ops=136&state=2");
    EXPECT_EQ(session.lamps()[3], 2);
    EXPECT_EQ(session.lamps()[7], 2);
    EXPECT_TRUE(session.isStartLit());
    // A refused stake is still answered, with -1 in place of a play id and the reason beside it,
    // so the game is not left waiting.
    const std::string refused = session.handle("82/newp?spend=999999").at(0);
    EXPECT_NE(refused.find("pId=-1&reason=spendable money does not cover the stake"), std::string::npos) << refused;
    // The repeated end gets a normal reply with the current money, so bank=250 here is the first
    // payment and not a second one.
    const std::string unpaid = session.handle("83/endp?pId=1&win=250").at(0);
    EXPECT_NE(unpaid.find("83/endp?"), std::string::npos) << unpaid;
    EXPECT_NE(unpaid.find("bank=250"), std::string::npos) << "paid once only";
    EXPECT_NE(unpaid.find("reason="), std::string::npos) << unpaid;
    // 3000 free credit - 100 staked + 250 won = 3150. The refused stake and the repeated end have
    // moved nothing.
    EXPECT_EQ(wallet.figures().spendable, 3150);
    // An empty message yields no reply at all, so at(0) would throw on it.
    EXPECT_TRUE(session.handle("").empty());
}

// A game cut off in the middle of a play connects again (a new session over the same wallet):
// the handshake names the open play, its end is taken once, and a second end or an id never
// issued is still refused.
TEST(TorbelleCabinetTest, APlayOpenedBeforeAReconnectEndsOnceAfterIt)
{
    CabinetConfig config;
    CCabinetWallet wallet;
    // The coin goes straight into the wallet, which outlives both sessions and so carries the
    // money and the open play across the reconnect.
    wallet.insertCoin(500);
    {
        // This session ends with its block while play 1 is still open. Its first handshake answers
        // pId=-1 because nothing has been staked yet.
        CCabinetSession before(config, wallet);
        EXPECT_NE(before.handle("1/ini?ver=1.2").at(0).find("pId=-1"), std::string::npos);
        EXPECT_NE(before.handle("2/newp?spend=100").at(0).find("pId=1"), std::string::npos);
    }
    CCabinetSession after(config, wallet);
    const std::string ini = after.handle("1/ini?ver=1.2").at(0);
    EXPECT_NE(ini.find("pId=1"), std::string::npos) << ini;
    const std::string ended = after.handle("1000/endp?pId=1&win=300").at(0);
    // A reply without a reason is how an accepted end shows; the bank figure below confirms that
    // the win was paid.
    EXPECT_EQ(ended.find("reason="), std::string::npos) << ended;
    EXPECT_EQ(wallet.figures().bank, 300);
    for (const char* again : { "1001/endp?pId=1&win=300", "1002/endp?pId=9&win=300" }) {
        SCOPED_TRACE(again);
        EXPECT_NE(after.handle(again).at(0).find("reason="), std::string::npos);
    }
    EXPECT_EQ(wallet.figures().bank, 300);
    // With play 1 ended, a further handshake must go back to -1, or the game would try to finish a
    // play that is closed.
    EXPECT_NE(after.handle("1003/ini?ver=1.2").at(0).find("pId=-1"), std::string::npos);
}

// Checks the same money from three sides: the messages the game receives, the cabinet's own wallet
// command and the ledger file. Each must come to the total worked out in the test.
TEST(TorbelleCabinetTest, IndependentClientPlaysAndWalletAndLedgerAgree)
{
    const fs::path folder = tempFolder("cabinet-session");
    const fs::path ledgerPath = folder / "ledger.jsonl";
    CabinetProcess cabinet({ "--ledger", ledgerPath.string(), "--rtp", "90" });
    ASSERT_GT(cabinet.port(), 0);
    RawGame game(cabinet.port());
    ASSERT_TRUE(game.connected());

    const std::string ini = game.request(1, "ini?ver=1.2&appId=Quillpot.B4");
    EXPECT_NE(ini.find("mId=1000"), std::string::npos) << ini;
    // No --sap was given, so these are the cabinet's default stakes and prizes, as mId=1000 is its
    // default first id.
    EXPECT_NE(ini.find("sap=50:7000|100:7000"), std::string::npos);
    EXPECT_NE(ini.find("rtp=90"), std::string::npos);

    EXPECT_EQ(cabinet.ask("coin 500"), "{\"ok\": true}");
    // The wallet message is sent unasked, so it has no id before its slash. Waiting for it here
    // also makes sure the coin has reached the game before the first stake.
    EXPECT_NE(game.until("/wallet?").find("credit=500"), std::string::npos);

    struct Play { int stake; int win; };
    const Play plays[] = { { 100, 0 }, { 200, 600 }, { 100, 40 }, { 50, 0 }, { 200, 1000 } };
    // Starts at the mId from the handshake, and each request takes the next number, so until()
    // cannot mistake an earlier reply for the current one.
    int id = 1000;
    long expected = 500;
    for (const Play& p : plays) {
        SCOPED_TRACE(p.stake);
        const std::string start = game.request(id++, "newp?spend=" + std::to_string(p.stake));
        const long playId = numberIn(start, "pId");
        ASSERT_GT(playId, 0) << start;
        game.request(id++, "endp?pId=" + std::to_string(playId) + "&win=" + std::to_string(p.win));
        // From 500 the total runs 400, 800, 740, 690 and 1490. The money never falls below the
        // next stake, so no play is refused.
        expected += p.win - p.stake;
    }
    // The transfer moves the bank into credit without changing the sum, which is why credit alone
    // equals the expected total afterwards.
    EXPECT_NE(game.request(id++, "transfer").find("bank=0"), std::string::npos);
    EXPECT_EQ(numberIn(game.lastMoney, "spendable"), expected);

    const std::string wallet = cabinet.ask("wallet");
    EXPECT_EQ(numberIn(wallet, "spendable"), expected) << wallet;
    EXPECT_EQ(numberIn(wallet, "credit"), expected);
    EXPECT_EQ(numberIn(wallet, "bank"), 0);

    // The ledger accounts for every penny.
    std::ifstream lines(ledgerPath);
    std::string line;
    long balance = 0;
    int stakes = 0;
    while (std::getline(lines, line)) {
        const long amount = numberIn(line, "amount");
        // The closing quote is part of the search text, so "winRefused" is not counted as a win.
        // Other events, such as a transfer, leave the balance alone but still have to agree with
        // it below.
        if (line.find("\"coin\"") != std::string::npos || line.find("\"win\"") != std::string::npos)
            balance += amount;
        if (line.find("\"stake\"") != std::string::npos) {
            balance -= amount;
            ++stakes;
            EXPECT_GT(numberIn(line, "pId"), 0);
        }
        EXPECT_EQ(numberIn(line, "credit") + numberIn(line, "bank"), balance) << line;
    }
    EXPECT_EQ(stakes, 5);
    EXPECT_EQ(balance, expected);
    EXPECT_EQ(cabinet.ask("quit"), "{\"ok\": true}");
    fs::remove_all(folder);
}

// The commands share one cabinet without a game, and answers are compared whole, so spacing and
// field order count. The order of rows matters too: the wallet is asked before the coin goes in.
TEST(TorbelleCabinetTest, ScriptCommandsAnswerWithJson)
{
    CabinetProcess cabinet({});
    struct Case { const char* command; const char* answer; };
    // An unknown command is reported before its words are counted, so "dance 3 4" gets the same
    // answer as "dance". Amounts are read as whole words: 12abc is refused and not taken as 12.
    const Case cases[] = {
        { "wallet",       "{\"credit\": 0, \"bank\": 0, \"spendable\": 0, \"collectable\": 0, \"transferable\": 0, \"paying\": 0}" },
        { "coin 250",     "{\"ok\": true}" },
        { "coin -5",      "{\"error\": \"coin needs a positive amount in pence: -5\"}" },
        { "coin 12abc",   "{\"error\": \"coin needs a positive amount in pence: 12abc\"}" },
        { "press 16",     "{\"error\": \"line must be 0 to 15: 16\"}" },
        { "press 7",      "{\"ok\": true}" },
        { "release 7",    "{\"ok\": true}" },
        { "lamps",        "{\"lamps\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}" },
        { "term",         "{\"error\": \"no game connected\"}" },
        { "coin 1 \"2\"",  "{\"error\": \"too many words: coin 1 \\\"2\\\"\"}" },
        // A control byte is escaped and a byte that is not UTF-8 becomes U+FFFD: still valid JSON.
        { "coin 12\x01\xff", "{\"error\": \"coin needs a positive amount in pence: 12\\u0001\xEF\xBF\xBD\"}" },
        { "wallet 3",     "{\"error\": \"wallet takes no argument\"}" },
        { "drop sideways", "{\"error\": \"drop takes nothing, before-stake, after-stake or before-end: sideways\"}" },
        { "listen",       "{\"ok\": true}" },
        { "dance",        "{\"error\": \"unknown command: dance\"}" },
        { "dance 3",      "{\"error\": \"unknown command: dance\"}" },
        { "dance 3 4",    "{\"error\": \"unknown command: dance\"}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(cabinet.ask(c.command), c.answer);
    }
}

TEST(TorbelleCabinetTest, GameLinkHandshakeButtonsLampsAndTerm)
{
    // Static, so that the callback can count without capturing anything; it is atomic because the
    // call may come from another thread than the one polling it below.
    static std::atomic<int> quits{0};
    CabinetProcess cabinet({ "--mode", "demo", "--sap", "100:5000" });
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_EQ(link->getTransportState(), ShellLink::kSocketTransport);
    link->setQuitCallback([] { ++quits; });
    ASSERT_TRUE(link->initialise({ "ver=1.2", "appId=Quillpot.B4" }));
    EXPECT_EQ(link->getLastReplyId(), 1);
    // The handshake itself used id 1; from then on the link numbers its requests from the
    // cabinet's mId.
    EXPECT_EQ(link->getNextRequestId(), 1000);
    EXPECT_EQ(link->values().stakes[0].load(), 100);
    EXPECT_TRUE(link->modeIs("demo"));

    ASSERT_TRUE(link->requestFreePlay());
    // The figures change when the cabinet's message arrives and not when the request returns, so
    // each step waits for its effect before the next one relies on it.
    ASSERT_TRUE(eventually([&] { return link->values().credit.load() == 3000; }));
    ASSERT_TRUE(link->startPlay(100));
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    // The win is gathered in the link during the play and reaches the cabinet with endPlay(). The
    // stake came out of credit, 3000 - 100 = 2900, and the 700 goes to the bank.
    link->addWin(700);
    ASSERT_TRUE(link->endPlay());
    ASSERT_TRUE(eventually([&] { return link->values().bank.load() == 700; }));
    EXPECT_EQ(link->values().credit.load(), 2900);
    EXPECT_EQ(link->values().transferable.load(), 700);

    // The first argument is the state and the list holds lamp numbers, so the cabinet must show a
    // 1 at positions 0 and 7.
    EXPECT_TRUE(link->setLamps(1, { 7, 0 }));
    ASSERT_TRUE(eventually([&] { return cabinet.ask("lamps").find("[1, 0, 0, 0, 0, 0, 0, 1") != std::string::npos; }));
    // A tap is a press and a release in one command. Both have to be seen in turn, so the press
    // must last long enough for the polling to catch it.
    EXPECT_EQ(cabinet.ask("tap 7"), "{\"ok\": true}");
    ASSERT_TRUE(eventually([&] { return link->inputLine(7); }));
    ASSERT_TRUE(eventually([&] { return !link->inputLine(7); }));   // released again

    EXPECT_EQ(cabinet.ask("term"), "{\"ok\": true}");
    ASSERT_TRUE(eventually([&] { return quits.load() == 1; }));
}

TEST(TorbelleCabinetTest, AutoplayWaitsForTheGameTopsUpAndPressesStartWhileItsLampIsLit)
{
    CabinetProcess cabinet({ "--autoplay", "--walk-up", "0", "--seed", "4" });
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_TRUE(link->initialise({ "ver=1.2" }));
    // Gives autoplay time to act too early. Without the pause the zero below would hold simply
    // because nothing had happened yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(link->values().spendable.load(), 0) << "no coin before the game lights a lamp";
    // Any lit lamp tells autoplay that the game is up, and it then puts in money; lamp 0 is
    // enough, though Start, lamp 7, is still dark.
    ASSERT_TRUE(link->setLamps(3, { 0 }));   // attract's Exit lamp
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() >= 200; }, 8000));
    EXPECT_FALSE(link->inputLine(7)) << "Start is unlit: not pressed";
    ASSERT_TRUE(link->setLamps(1, { 7 }));
    ASSERT_TRUE(eventually([&] { return link->inputLine(7); }, 8000));
    // State 0 puts the Start lamp out. Autoplay must first let go of the button and then leave it
    // alone, which the pause of one second checks.
    ASSERT_TRUE(link->setLamps(0, { 7 }));
    ASSERT_TRUE(eventually([&] { return !link->inputLine(7); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(link->inputLine(7));
}

// The cabinet is killed with a play open, so the link is left with a dead connection and an end it
// can no longer report. Its calls must still return promptly.
TEST(TorbelleCabinetTest, CabinetGoingAwayMidPlayLeavesTheGameRunning)
{
    CabinetProcess cabinet({});
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    // Shortens the wait for a reply, which the time limit further down is measured against.
    link->setReplyWaitMs(300);
    ASSERT_TRUE(link->initialise({ "ver=1.2" }));
    cabinet.ask("coin 100");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 100; }));
    ASSERT_TRUE(link->startPlay(50));
    cabinet.kill();
    // Lets the closed connection reach the link before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        link->setLamps(i % 2, { 7 });
    // Ten calls that each waited the full 300 ms would take 3 s and break this limit, so the link
    // must not wait for every reply once the cabinet has gone. The state alternates between 0 and
    // 1, so each call asks for a change.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    link->shutdown();
}

TEST(TorbelleCabinetTest, RefusedStakesAndEndsOverTheSocketPayNothingAndAreLedgered)
{
    const fs::path folder = tempFolder("cabinet-refusals");
    const fs::path ledgerPath = folder / "ledger.jsonl";
    CabinetProcess cabinet({ "--ledger", ledgerPath.string() });
    RawGame game(cabinet.port());
    ASSERT_TRUE(game.connected());
    ASSERT_EQ(cabinet.ask("coin 150"), "{\"ok\": true}");

    // Each row gives the bank figure expected in the reply and a piece of the ledger line the
    // request must leave. The rows build on each other: 150 in coins covers the stakes of 100 and
    // 50 exactly, so only the win of 300 is left when 500 is staked.
    struct Step { const char* request; const char* answer; long bank; const char* ledger; };
    const Step steps[] = {
        { "newp?spend=100",          "pId=1",                               0, "\"event\": \"stake\", \"amount\": 100, \"pId\": 1" },
        { "endp?pId=1&win=0",        "pId=1",                               0, "\"event\": \"win\", \"amount\": 0, \"pId\": 1" },
        { "endp?pId=1&win=500",      "reason=the play is not open",         0, "\"event\": \"winRefused\", \"amount\": 500, \"pId\": 1" },
        { "newp?spend=50",           "pId=2",                               0, "\"event\": \"stake\", \"amount\": 50, \"pId\": 2" },
        { "endp?pId=77&win=500",     "reason=no play has this id",          0, "\"event\": \"winRefused\", \"amount\": 500, \"pId\": 77" },
        { "endp?win=500",            "reason=no play id",                   0, "\"event\": \"winRefused\", \"amount\": 500, \"reason\"" },
        { "endp?pId=2&win=300",      "bank=300",                          300, "\"event\": \"win\", \"amount\": 300, \"pId\": 2" },
        { "newp?spend=500",          "pId=-1&reason=spendable money does not cover the stake", 300, "\"event\": \"stakeRefused\", \"amount\": 500" },
        { "endp?pId=-1&win=200",     "reason=no play has this id",        300, "\"event\": \"winRefused\", \"amount\": 200, \"reason\"" },
    };
    int id = 1000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.request);
        const std::string answer = game.request(id, step.request);
        // request() returns an empty text after its timeout, so this fails for a request that was
        // never answered, before its contents are looked at.
        EXPECT_EQ(answer.rfind(std::to_string(id) + "/", 0), 0u) << "every request is answered: " << answer;
        EXPECT_NE(answer.find(step.answer), std::string::npos) << answer;
        EXPECT_EQ(numberIn(answer, "bank"), step.bank) << answer;
        ++id;
    }
    // The cabinet is asked to quit before the ledger is read, and the count below relies on every
    // line being there.
    ASSERT_EQ(cabinet.ask("quit"), "{\"ok\": true}");

    std::ifstream lines(ledgerPath);
    std::vector<std::string> ledger;
    for (std::string line; std::getline(lines, line);)
        ledger.push_back(line);
    // Each request leaves exactly one line, refused or not, which makes 9 + 1 = 10. The coin takes
    // index 0, so step i is found at i + 1. The end for play -1 is logged without a pId field.
    ASSERT_EQ(ledger.size(), std::size(steps) + 1);   // the coin first
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_NE(ledger[i + 1].find(steps[i].ledger), std::string::npos) << ledger[i + 1];
    fs::remove_all(folder);
}

TEST(TorbelleCabinetTest, ATwentyPenceCoinLeavesTheGameInAttractAskingForTheRest)
{
    // The game's attract runs while spendable money is below a stake and nothing is collectable
    // or transferable, showing "INSERT %dp FOR CREDIT" with the stake less the credit.
    CabinetProcess cabinet({ "--sap", "50:7000|100:7000" });
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_TRUE(link->initialise({ "ver=1.2" }).replied);
    ASSERT_EQ(cabinet.ask("coin 20"), "{\"ok\": true}");
    // Waits on credit, then reads the other figures; the coin command's own answer does not mean
    // that the game has the new money yet.
    ASSERT_TRUE(eventually([&] { return link->values().credit.load() == 20; }));
    const ShellValues& v = link->values();
    EXPECT_EQ(v.spendable.load(), 20);
    EXPECT_EQ(v.collectable.load(), 0) << "coins in credit are not paid out";
    EXPECT_EQ(v.transferable.load(), 0);
    // The first stake of the --sap list is 50, and 50 - 20 = 30 is still to be paid.
    EXPECT_EQ(v.stakes[0].load() - v.credit.load(), 30) << "INSERT 30p FOR CREDIT";

    // Winnings are what the player may collect.
    ASSERT_EQ(cabinet.ask("coin 30"), "{\"ok\": true}");
    // 20 + 30 = 50 covers the lowest stake exactly, so the play empties the credit and whatever is
    // left afterwards can only be the win.
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 50; }));
    ASSERT_TRUE(link->startPlay(50));
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    link->addWin(100);
    ASSERT_TRUE(link->endPlay());
    ASSERT_TRUE(eventually([&] { return link->values().bank.load() == 100; }));
    EXPECT_EQ(v.collectable.load(), 100);
    EXPECT_EQ(v.credit.load(), 0);
    ASSERT_EQ(cabinet.ask("collect"), "{\"ok\": true}");
    // Collecting pays out the whole bank of 100. Credit was already 0, so nothing spendable
    // remains.
    ASSERT_TRUE(eventually([&] { return link->values().collectable.load() == 0; }));
    EXPECT_EQ(v.spendable.load(), 0);
}

TEST(TorbelleCabinetTest, BadOptionsAreRefusedWithAClearMessage)
{
    struct Case { const char* arguments; const char* message; };
    // Values holding | or & stand in single quotes, because the shell would otherwise start a
    // pipeline or a background job. The --sap rows cover a missing prize, a stake of 75, a prize
    // of 0, a second pair without a prize and a third pair.
    const Case cases[] = {
        { "--sap 50",              "--sap needs STAKE:PRIZE" },
        { "--sap 75:7000",         "--sap needs STAKE:PRIZE" },
        { "--sap 50:0",            "--sap needs STAKE:PRIZE" },
        { "--sap '50:7000|100'",   "--sap needs STAKE:PRIZE" },
        { "--sap '50:7000|100:7000|200:9000'", "--sap needs STAKE:PRIZE" },
        { "--rtp 101",             "--rtp needs a whole percentage from 0 to 100" },
        { "--rtp -1",              "--rtp needs a whole percentage from 0 to 100" },
        { "--cursor 2",            "--cursor needs 1" },
        { "--port 70000",          "--port needs a port number from 0 to 65535" },
        { "--port x",              "--port needs a port number" },
        { "--mode 'a&b'",          "--mode and --vars may not contain" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Standard error is joined to the output so that the message can be searched. Input comes
        // from /dev/null, so a cabinet that accepted the option would meet the end of its script
        // and not wait for the terminal.
        const CommandOutput result = runCommand(std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle-cabinet --script " +
                                                c.arguments + " < /dev/null 2>&1");
        // Status 2 marks a refused command line, the same as for the other tools; -1 would mean
        // that the program could not be run or was killed.
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("torbelle-cabinet:"), std::string::npos);
    }
}
