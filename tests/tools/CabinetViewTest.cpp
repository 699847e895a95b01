// The cabinet simulator's live view, run in a pseudo-terminal as a user runs it, with the game's
// shell link playing against it; and the words of its money events.
#include "CCabinetEventLog.h"
#include "CCabinetLedger.h"
#include "shell/ShellLink.h"
#include "tests/tools/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <regex>

using namespace cabinettest;

namespace {

// Runs the simulator's program inside a PseudoTerminal and checks what a user would see, while a
// ShellLink plays the game's side over the network in the first test. That link needs the port
// that waitForView reads from the title row, so the view must be up before the link is made. The
// emulated screen moves on only while a wait reads the program's output, so checks come after a
// wait. The last test starts no program and compares describeMoneyEvent with fixed wording.
const std::vector<std::pair<std::string, std::string>> kUtf8Xterm{ { "TERM", "xterm" }, { "LANG", "C.UTF-8" },
                                                                    { "LC_ALL", "" } };

// Port 0 leaves the choice of a free port to the system, so the real number can be learnt only
// from the program's own output. The caller's arguments follow the fixed ones.
std::vector<std::string> cabinetProgram(std::vector<std::string> arguments)
{
    std::vector<std::string> all{ std::string(TORBELLE_BINARY_DIR) + "/bin/torbelle-cabinet", "--port", "0" };
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

// The port from the title row, once the view is up; 0 when it did not come.
int waitForView(PseudoTerminal& terminal)
{
    const std::regex listening("127\\.0\\.0\\.1:([0-9]+)");
    std::smatch match;
    // Declared outside the predicate because the match holds iterators into this string, and it is
    // read after the predicate has returned.
    std::string title;
    const bool up = terminal.waitFor([&](const TerminalScreen& s) {
        title = s.row(0);
        return s.isAlternate() && std::regex_search(title, match, listening);
    });
    // The group is converted only after a successful wait: without a match it is empty, and stoi
    // would throw.
    return up ? std::stoi(match[1]) : 0;
}

// Compares the local, input and output flags and the two settings that govern unbuffered reads.
// Line speed, control flags and the other control characters are not compared.
bool sameTerminalModes(const termios& a, const termios& b)
{
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// All texts are looked up in one snapshot, and each missing one is reported, not just the first.
// Rows are joined by newlines, so a text broken across two rows counts as missing.
void expectOnScreen(const TerminalScreen& screen, const std::vector<std::string>& texts)
{
    const std::string shown = screen.text();
    for (const std::string& text : texts)
        EXPECT_NE(shown.find(text), std::string::npos) << "missing \"" << text << "\" on\n" << shown;
}

} // namespace

// Everything an operator needs stays on an 80 x 24 terminal while a play is staked, won and
// collected, on the alternate screen so nothing piles into the scrollback; a bigger terminal
// takes the view at once, and q gives the terminal back as it was.
TEST(CabinetViewTest, FitsAStandardTerminalWithTheMoneyInSightAndGivesItBack)
{
    PseudoTerminal terminal(cabinetProgram({ "--mode", "demo" }), 24, 80, kUtf8Xterm);
    const int port = waitForView(terminal);
    ASSERT_GT(port, 0) << terminal.screen().text();

    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", port);
    ASSERT_TRUE(link->initialise({ "ver=1.2", "appId=Quillpot.B4" }));
    // Two coins of 100 pence give the credit of 200. The stake of 100 then leaves £1.00 in credit
    // and the win of 200 goes to the bank, hence the £3.00 spendable below.
    terminal.type("cc");
    ASSERT_TRUE(eventually([&] { return link->values().credit.load() == 200; }));
    ASSERT_TRUE(link->startPlay(100));
    ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
    link->addWin(200);
    ASSERT_TRUE(link->endPlay());
    ASSERT_TRUE(link->setLamps(2, { 7 }));
    ASSERT_TRUE(link->setLamps(1, { 0 }));
    // The link's calls and the drawing happen in different processes, so the checks wait until
    // both lamps and the bank have reached the screen. Lamp 0 is looked for on row 4 and lamp 7 on
    // row 7.
    ASSERT_TRUE(terminal.waitFor([](const TerminalScreen& s) {
        return s.row(4).find("lit") != std::string::npos && s.row(7).find("invites") != std::string::npos &&
               s.text().find("Bank \u00a32.00") != std::string::npos;
    })) << terminal.screen().text();

    // A reference to the live screen: the later waits and the resize change what it shows.
    const TerminalScreen& screen = terminal.screen();
    // The message is evaluated only on failure, when the list has at least one entry, so front is
    // never called on an empty one.
    EXPECT_TRUE(screen.unknown().empty()) << screen.unknown().front();
    expectOnScreen(screen, { "127.0.0.1:" + std::to_string(port), "game connected", "mode demo", "Credit \u00a31.00",
                             "Bank \u00a32.00", "Spendable \u00a33.00", "Collectable \u00a32.00",
                             "Transferable \u00a32.00", "Open play none", "coin \u00a31.00 in",
                             "play 1: stake \u00a31.00 taken", "play 1: win \u00a32.00 to bank" });
    for (const char* lamp : { "0 Exit", "1 Cancel/Collect", "2 Transfer/Exchange", "3 Hold 1", "4 Hold 2",
                              "5 Bet Up", "6 Hold 3", "7 Start/Gamble" })
        expectOnScreen(screen, { lamp });
    EXPECT_NE(screen.row(4).find("0 Exit"), std::string::npos) << screen.row(4);
    EXPECT_NE(screen.row(7).find("7 Start/Gamble"), std::string::npos) << screen.row(7);
    EXPECT_NE(screen.row(23).find("q quit"), std::string::npos) << "the keys' row is the last";

    terminal.type("x");
    ASSERT_TRUE(terminal.waitForText("collect \u00a32.00"));
    ASSERT_TRUE(terminal.waitForText("Collectable \u00a30.00"));
    // The play's start request is expected in its raw form, with the stake as 100 and not as
    // £1.00.
    terminal.type("p");
    ASSERT_TRUE(terminal.waitForText("newp?spend=100"));

    terminal.resize(30, 100);
    // Rows 24 to 29 are blank after the resize, so the keys can appear on row 29 only if the
    // program has drawn again for the new size.
    ASSERT_TRUE(terminal.waitFor([](const TerminalScreen& s) { return s.row(29).find("q quit") != std::string::npos; }))
        << terminal.screen().text();
    EXPECT_NE(screen.row(0).find("127.0.0.1:" + std::to_string(port)), std::string::npos);
    EXPECT_NE(screen.row(1).find("Credit \u00a31.00"), std::string::npos);

    // Checked while the view is still up. One entry to the alternate screen also shows that the
    // resize did not leave and enter it again.
    EXPECT_EQ(screen.mainText(), "") << "nothing is drawn on the normal screen";
    EXPECT_EQ(screen.mainScrolledOff(), 0);
    EXPECT_EQ(screen.timesEnteredAlternate(), 1);
    terminal.type("q");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_FALSE(screen.isAlternate());
    EXPECT_TRUE(sameTerminalModes(terminal.modes(), terminal.startModes()));
}

// Each way out must end with status 0, leave the alternate screen and restore the modes. The
// signals are sent to the process while the test keeps the master side open, so the last output
// and modes can still be read.
TEST(CabinetViewTest, EveryWayOutGivesTheTerminalBack)
{
    struct Case {
        const char* way;
        const char* keys;
        // Zero means that the keys are typed instead.
        int signal;
    };
    const Case cases[] = {
        { "the q key",                 "q",    0 },
        { "Ctrl-C",                    "\x03", 0 },
        { "SIGTERM, as scripts/run ends it", "", SIGTERM },
        { "the terminal hanging up",   "",     SIGHUP },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        PseudoTerminal terminal(cabinetProgram({}), 24, 80, kUtf8Xterm);
        ASSERT_GT(waitForView(terminal), 0) << terminal.screen().text();
        // Without this, a program that never changed the modes would pass the comparison at the
        // end.
        EXPECT_FALSE(sameTerminalModes(terminal.modes(), terminal.startModes())) << "keys are read at once";
        if (c.signal)
            ::kill(terminal.pid(), c.signal);
        else
            terminal.type(c.keys);
        // A signal left to its default action would give 128 plus its number, such as 143 for
        // SIGTERM, so 0 shows that the program ended by itself.
        EXPECT_EQ(terminal.waitForExit(), 0);
        EXPECT_FALSE(terminal.screen().isAlternate());
        EXPECT_TRUE(sameTerminalModes(terminal.modes(), terminal.startModes()));
    }
}

// Without a terminal it can draw on, the simulator serves as before, its port on standard error.
TEST(CabinetViewTest, AnUnknownTerminalServesWithoutTheView)
{
    PseudoTerminal terminal(cabinetProgram({}), 24, 80, { { "TERM", "no-such-terminal" } });
    ASSERT_TRUE(terminal.waitForText("torbelle-cabinet: listening on 127.0.0.1:"));
    EXPECT_FALSE(terminal.screen().isAlternate());
    // One byte without Enter has to be enough here too.
    terminal.type("q");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_TRUE(sameTerminalModes(terminal.modes(), terminal.startModes()));
}

// Amounts are in pence: 5 must read as £0.05, with the zero kept, and 1000 as £10.00.
TEST(CabinetViewTest, MoneyEventsReadAsAPlayerWouldSayThem)
{
    struct Case {
        LedgerLine line;
        const char* words;
    };
    // The values are kind, amount, play id and reason, with the later ones left out where the
    // event has none. The refused stake passes -1 as its id and gets no "play" prefix, while the
    // refused win with id 9 does. A win of 0 is still an event and reads as "no win".
    const Case cases[] = {
        { { "coin", 1000 },                                              "coin \u00a310.00 in" },
        { { "free", 3000 },                                              "free play \u00a330.00 credit" },
        { { "stake", 100, 12 },                                          "play 12: stake \u00a31.00 taken" },
        { { "win", 200, 12 },                                            "play 12: win \u00a32.00 to bank" },
        { { "win", 0, 13 },                                              "play 13: no win" },
        { { "transfer", 250 },                                           "transfer \u00a32.50 from bank to credit" },
        { { "collect", 600 },                                            "collect \u00a36.00" },
        { { "refund", 5 },                                               "refund \u00a30.05" },
        { { "stakeRefused", 200, -1, "spendable money does not cover the stake" },
          "stake \u00a32.00 refused: spendable money does not cover the stake" },
        { { "winRefused", 700, 9, "no play has this id" },               "play 9: win \u00a37.00 refused: no play has this id" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(describeMoneyEvent(c.line), c.words);
    }
}
