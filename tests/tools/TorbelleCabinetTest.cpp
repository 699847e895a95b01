// The cabinet simulator: its wallet rules, its replies, and whole sessions against the built
// program, driven by a game-side client of the test's own and by the game's shell link.
#include "CCabinetLedger.h"
#include "CCabinetSession.h"
#include "CCabinetWallet.h"
#include "shell/ShellLink.h"
#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace cabinettest;

namespace {

namespace fs = std::filesystem;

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
        const std::string framed = "\x02" + std::to_string(id) + "/" + text + "\x03";
        ::send(m_socket, framed.data(), framed.size(), MSG_NOSIGNAL);
        return until(std::to_string(id) + "/");
    }
    /// Reads messages until one begins with prefix; returns it (empty after 3 s).
    std::string until(const std::string& prefix)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t stx = m_bytes.find('\x02');
            const std::size_t etx = m_bytes.find('\x03', stx == std::string::npos ? 0 : stx);
            if (stx != std::string::npos && etx != std::string::npos) {
                const std::string message = m_bytes.substr(stx + 1, etx - stx - 1);
                m_bytes.erase(0, etx + 1);
                if (message.find("spendable=") != std::string::npos)
                    lastMoney = message;
                if (message.rfind(prefix, 0) == 0)
                    return message;
                continue;
            }
            pollfd fd{m_socket, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            m_bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return "";
    }

    std::string lastMoney;

private:
    int m_socket = -1;
    bool m_connected = false;
    std::string m_bytes;
};

} // namespace

TEST(TorbelleCabinetTest, WalletTakesStakesFromCreditThenBankAndPaysWinsIntoBank)
{
    struct Step { const char* what; std::int32_t amount; bool ok; std::int32_t credit; std::int32_t bank; };
    const Step steps[] = {
        { "coin",     120, true, 120,   0 },
        { "stake",    100, true,  20,   0 },
        { "win",      300, true,  20, 300 },
        { "stake",     50, true,   0, 270 },   // 20 from credit, 30 from bank
        { "stake",    500, false,  0, 270 },   // not covered: nothing moves
        { "win",      -10, false,  0, 270 },
        { "free",    3000, true, 3000, 270 },  // credit was 0
        { "free",    3000, false, 3000, 270 },
        { "transfer",   0, true, 3270,   0 },
        { "coin", 0x7fffffff, false, 3270, 0 }, // would leave 32 bits
        { "collect",    0, true,    0,   0 },
    };
    const fs::path folder = tempFolder("cabinet-wallet");
    CCabinetLedger ledger;
    std::string error;
    ASSERT_TRUE(ledger.open((folder / "ledger.jsonl").string(), error)) << error;
    CCabinetWallet wallet(&ledger);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.amount));
        const std::string what = s.what;
        bool ok = false;
        if (what == "coin")     ok = wallet.insertCoin(s.amount);
        if (what == "stake")    ok = wallet.takeStake(s.amount).has_value();
        if (what == "win")      ok = wallet.payWin(1, s.amount);
        if (what == "free")     ok = wallet.grantFreePlay(s.amount) > 0;
        if (what == "transfer") ok = wallet.transfer() > 0;
        if (what == "collect")  ok = wallet.collect() > 0;
        EXPECT_EQ(ok, s.ok);
        const WalletFigures f = wallet.figures();
        EXPECT_EQ(f.credit, s.credit);
        EXPECT_EQ(f.bank, s.bank);
        EXPECT_EQ(f.spendable, s.credit + s.bank);
        EXPECT_EQ(f.collectable, s.credit + s.bank);
        EXPECT_EQ(f.transferable, s.bank);
    }
    std::ifstream lines(folder / "ledger.jsonl");
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        ++count;
    EXPECT_EQ(count, 7);   // one line per successful money event
    fs::remove_all(folder);
}

TEST(TorbelleCabinetTest, SessionRepliesCarryTheConfigurationAndTheMoney)
{
    CabinetConfig config;
    config.rtp = 92;
    config.sap = "100:5000|200:9000";
    config.mode = "demo";
    config.varsRoot = "/srv/vars";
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
    session.handle("81/sops?ops=136&state=2");
    EXPECT_EQ(session.lamps()[3], 2);
    EXPECT_EQ(session.lamps()[7], 2);
    EXPECT_TRUE(session.isStartLit());
    EXPECT_NE(session.handle("82/newp?spend=999999").at(0).find("pId=-1"), std::string::npos);
    EXPECT_EQ(wallet.figures().spendable, 3150);
    EXPECT_TRUE(session.handle("").empty());
}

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
    EXPECT_NE(ini.find("sap=50:7000|100:7000"), std::string::npos);
    EXPECT_NE(ini.find("rtp=90"), std::string::npos);

    EXPECT_EQ(cabinet.ask("coin 500"), "{\"ok\": true}");
    EXPECT_NE(game.until("/wallet?").find("credit=500"), std::string::npos);

    struct Play { int stake; int win; };
    const Play plays[] = { { 100, 0 }, { 200, 600 }, { 100, 40 }, { 50, 0 }, { 200, 1000 } };
    int id = 1000;
    long expected = 500;
    for (const Play& p : plays) {
        SCOPED_TRACE(p.stake);
        const std::string start = game.request(id++, "newp?spend=" + std::to_string(p.stake));
        const long playId = numberIn(start, "pId");
        ASSERT_GT(playId, 0) << start;
        game.request(id++, "endp?pId=" + std::to_string(playId) + "&win=" + std::to_string(p.win));
        expected += p.win - p.stake;
    }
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

TEST(TorbelleCabinetTest, ScriptCommandsAnswerWithJson)
{
    CabinetProcess cabinet({});
    struct Case { const char* command; const char* answer; };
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
        { "wallet 3",     "{\"error\": \"wallet takes no argument\"}" },
        { "dance",        "{\"error\": \"unknown command: dance\"}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(cabinet.ask(c.command), c.answer);
    }
}

TEST(TorbelleCabinetTest, GameLinkHandshakeButtonsLampsAndTerm)
{
    static std::atomic<int> quits{0};
    CabinetProcess cabinet({ "--mode", "demo", "--sap", "100:5000" });
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_EQ(link->getTransportState(), ShellLink::kSocketTransport);
    link->setQuitCallback([] { ++quits; });
    ASSERT_TRUE(link->initialise({ "ver=1.2", "appId=Quillpot.B4" }));
    EXPECT_EQ(link->getLastReplyId(), 1);
    EXPECT_EQ(link->getNextRequestId(), 1000);
    EXPECT_EQ(link->values().stakes[0].load(), 100);
    EXPECT_TRUE(link->modeIs("demo"));

    ASSERT_TRUE(link->requestFreePlay());
    ASSERT_TRUE(eventually([&] { return link->values().credit.load() == 3000; }));
    ASSERT_TRUE(link->startPlay(100));
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    link->addWin(700);
    ASSERT_TRUE(link->endPlay());
    ASSERT_TRUE(eventually([&] { return link->values().bank.load() == 700; }));
    EXPECT_EQ(link->values().credit.load(), 2900);
    EXPECT_EQ(link->values().transferable.load(), 700);

    EXPECT_TRUE(link->setLamps(1, { 7, 0 }));
    ASSERT_TRUE(eventually([&] { return cabinet.ask("lamps").find("[1, 0, 0, 0, 0, 0, 0, 1") != std::string::npos; }));
    EXPECT_EQ(cabinet.ask("tap 7"), "{\"ok\": true}");
    ASSERT_TRUE(eventually([&] { return link->inputLine(7); }));
    ASSERT_TRUE(eventually([&] { return !link->inputLine(7); }));   // released again

    EXPECT_EQ(cabinet.ask("term"), "{\"ok\": true}");
    ASSERT_TRUE(eventually([&] { return quits.load() == 1; }));
}

TEST(TorbelleCabinetTest, AutoplayTopsUpAndPressesStartWhileItsLampIsLit)
{
    CabinetProcess cabinet({ "--autoplay" });
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_TRUE(link->initialise({ "ver=1.2" }));
    ASSERT_TRUE(eventually([&] { return link->values().credit.load() >= 200; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(link->inputLine(7));   // Start is unlit: nothing pressed
    ASSERT_TRUE(link->setLamps(1, { 7 }));
    ASSERT_TRUE(eventually([&] { return link->inputLine(7); }));
    ASSERT_TRUE(link->setLamps(0, { 7 }));
    ASSERT_TRUE(eventually([&] { return !link->inputLine(7); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(link->inputLine(7));
}

TEST(TorbelleCabinetTest, CabinetGoingAwayMidPlayLeavesTheGameRunning)
{
    CabinetProcess cabinet({});
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    link->setReplyWaitMs(300);
    ASSERT_TRUE(link->initialise({ "ver=1.2" }));
    cabinet.ask("coin 100");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == 100; }));
    ASSERT_TRUE(link->startPlay(50));
    cabinet.kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        link->setLamps(i % 2, { 7 });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    link->shutdown();
}
