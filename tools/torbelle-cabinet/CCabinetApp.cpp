// The simulator's event loop and its script commands.
#include "CCabinetApp.h"

#include "engine/CClock.h"
#include "shell/ShellFraming.h"
#include "tools/common/ToolJson.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Runs the simulated cabinet as a single-threaded poll loop. Bytes from the game pass through the
// splitter to the session, whose replies go back framed; script lines, keys and the autoplayer all
// end in the same line, coin and wallet operations, which report the new state to the game. open
// must succeed before run, since it creates the listener that run polls. m_game and m_listener are
// -1 while closed, and the methods test that before using them. Changes set m_dirty, and a pass of
// the loop redraws the view at most once for all of them.
constexpr int kPollMs = 20;

// The signal handlers only set these flags and the loop does the work, because terminal and socket
// cleanup cannot run inside a handler. The loop sees a flag after the current poll, so within
// about 20 ms when it is idle.
std::atomic<bool> g_signalled{false};
std::atomic<bool> g_resized{false};
// Holds the terminal's earlier modes, and is meaningful only while m_rawTerminal is true.
termios g_savedTerminal{};

void onSignal(int)
{
    g_signalled = true;
}

void onResize(int)
{
    g_resized = true;
}

// The text may hold what a script sent: control bytes are escaped and bytes that are not
// UTF-8 become U+FFFD, so the answer is always one line of valid JSON.
std::string jsonError(const std::string& text)
{
    return jsonLine({ { "error", text } });
}

const std::string kOk = jsonLine({ { "ok", true } });

// The script's commands and what each takes after it.
enum class CommandArgument { None, Line, Pence, OptionalWord };

struct CommandInfo {
    const char* verb;
    CommandArgument argument;
};

// command checks the argument by this table before it acts. A verb added here needs its own branch
// there too, or it falls through to the quit step at the end.
constexpr std::array<CommandInfo, 12> kCommands{{
    { "coin",    CommandArgument::Pence },
    { "press",   CommandArgument::Line },
    { "release", CommandArgument::Line },
    { "tap",     CommandArgument::Line },
    { "lamps",   CommandArgument::None },
    { "wallet",  CommandArgument::None },
    { "collect", CommandArgument::None },
    { "refund",  CommandArgument::None },
    { "term",    CommandArgument::None },
    { "drop",    CommandArgument::OptionalWord },
    { "listen",  CommandArgument::None },
    { "quit",    CommandArgument::None },
}};

const CommandInfo* commandInfo(const std::string& verb)
{
    for (const CommandInfo& c : kCommands)
        if (verb == c.verb)
            return &c;
    return nullptr;
}

// The whole text must be the number, so "7x" is refused although it starts with a digit. On
// failure the caller's line is left as it was.
bool parseLine(const std::string& text, int& line)
{
    std::int32_t value = 0;
    std::size_t used = 0;
    if (!parseInt32(text, value, &used) || used != text.size() || value < 0 || value >= CCabinetSession::kLines)
        return false;
    line = value;
    return true;
}

} // namespace

// The initialisers read m_options because options has already been moved from. That depends on the
// order of the members in the class: m_options comes first, and the ledger and wallet come before
// what is built from them.
CCabinetApp::CCabinetApp(CabinetOptions options)
    : m_options(std::move(options))
    , m_wallet(&m_ledger)
    , m_session(m_options.config, m_wallet)
    , m_autoplayer(m_options.autoplaySeed, m_options.walkUpMs)
{
    // The callback keeps this, so the app must stay at the address where it was constructed while
    // the wallet can still call it.
    m_wallet.setListener([this](const LedgerLine& line) {
        m_events.addMoney(line);
        m_dirty = true;
    });
}

CCabinetApp::~CCabinetApp()
{
    // Covers an app that is destroyed without run having reached its end. After a normal run
    // leaveRawTerminal finds its flag cleared and does nothing.
    m_view.close();
    leaveRawTerminal();
    if (m_game >= 0)
        ::close(m_game);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool CCabinetApp::open(std::string& error)
{
    // With no path the ledger stays closed and its record calls write nothing. The ledger comes
    // first, so a bad path fails before a port is taken.
    if (!m_options.ledgerPath.empty() && !m_ledger.open(m_options.ledgerPath, error))
        return false;
    return listen(error);
}

// After a drop the same port again, so the game finds the shell where it was.
bool CCabinetApp::listen(std::string& error)
{
    // Listening already counts as success, so a repeated "listen" command answers ok.
    if (m_listener >= 0)
        return true;
    // m_port is 0 until the first success. With a configured port of 0 the system picks a port
    // once, and later calls ask for that same number.
    const int port = m_port > 0 ? m_port : m_options.config.port;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without this option, binding the same port after a drop could fail while the old connection
    // lingers in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 1) != 0) {
        // The message is built before the close, which could overwrite errno.
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return false;
    }
    // Reads back the port really bound, which is the only way to learn it when port 0 was asked
    // for.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    return true;
}

int CCabinetApp::run()
{
    // Otherwise writing to standard output after its reader has gone would end the process by
    // signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Set before the view opens, so that ncurses keeps these rather than installing its own.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    std::signal(SIGWINCH, onResize);
    openTerminal();
    // The script's driver cannot know a port the system chose, so it is the first line of output.
    // The flush matters because output to a pipe is buffered in blocks.
    if (m_options.input == CabinetInput::Script && m_options.config.port == 0) {
        std::printf("%s\n", jsonLine({ { "listening", m_port } }).c_str());
        std::fflush(stdout);
    } else if (m_options.input != CabinetInput::Script && !m_view.isOpen()) {
        std::fprintf(stderr, "torbelle-cabinet: listening on 127.0.0.1:%d\n", m_port);
    }

    while (!m_quit && !g_signalled) {
        pollfd fds[2];
        nfds_t count = 0;
        // While a game is connected the listener is not polled, so another caller waits in the
        // backlog. After hangUp both descriptors are -1; poll skips a negative descriptor, and the
        // loop still serves input until "listen".
        fds[count++] = { m_game >= 0 ? m_game : m_listener, POLLIN, 0 };
        const bool readInput = m_options.input != CabinetInput::None && m_inputOpen;
        if (readInput)
            fds[count++] = { STDIN_FILENO, POLLIN, 0 };
        ::poll(fds, count, kPollMs);
        // Any event counts, not just POLLIN: a hang-up or error also leads to readGame, where recv
        // reports it and the connection is closed.
        if (fds[0].revents) {
            if (m_game >= 0)
                readGame();
            else
                acceptGame();
        }
        if (readInput && count > 1 && fds[1].revents) {
            if (m_options.input == CabinetInput::Script)
                readScript();
            else
                readKeys();
        }
        // Releases come before autoplay, so the player sees buttonHeld false in the same pass that
        // lets the last button go.
        const std::uint32_t nowMs = CClock::tickCountMs();
        releaseDue(nowMs);
        if (m_options.autoplay)
            autoplay(nowMs);
        // exchange reads and clears in one step, so a resize signalled in between is not lost.
        if (g_resized.exchange(false)) {
            m_view.resize();
            m_dirty = true;
        }
        if (m_view.isOpen() && m_dirty)
            draw();
        // A finished script ends the run once its last held button is let go.
        if (m_options.input == CabinetInput::Script && !m_inputOpen && m_releases.empty())
            m_quit = true;
    }
    m_view.close();
    leaveRawTerminal();
    return 0;
}

void CCabinetApp::openTerminal()
{
    if (m_options.input != CabinetInput::Keys)
        return;
    // run looks at m_options.input after this call, so changing it to None keeps standard input
    // out of the poll and lets the listening message be printed.
    if (!::isatty(STDIN_FILENO)) {
        m_options.input = CabinetInput::None;   // no terminal: serve without keys
        return;
    }
    if (::isatty(STDOUT_FILENO) && m_view.open())
        return;
    enterRawTerminal();
}

void CCabinetApp::acceptGame()
{
    // A failed accept leaves m_game negative, which means no game, so the next pass polls the
    // listener again.
    m_game = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_game < 0)
        return;
    // A new splitter discards any half message of the previous connection, which would otherwise
    // be joined to the first bytes of this one.
    m_splitter = CShellRequestSplitter();
    m_session.note("* game connected");
    m_events.add("game connected");
    m_dirty = true;
}

// Call only with a game connected, since the descriptor is closed unchecked. Setting m_game to -1
// is also what stops the loop in readGame and turns later sends into no-ops.
void CCabinetApp::closeGame(const char* why)
{
    ::close(m_game);
    m_game = -1;
    m_session.note(std::string("* ") + why);
    m_events.add(why);
    m_dirty = true;
}

// The listener goes first, so a game that tries again at once finds nobody listening.
void CCabinetApp::hangUp(const char* why)
{
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
    m_events.add("not listening");
    if (m_game >= 0)
        closeGame(why);
}

void CCabinetApp::dropAt(const std::string& body)
{
    // The flag is copied before the reset wipes it. Clearing the drop first makes it work once, so
    // the game's next connection is served normally.
    const bool act = m_drop.afterActing;
    m_drop = PendingDrop{};
    if (act)
        m_session.handle(body);   // the wallet acts on it; its reply never goes
    hangUp(act ? "dropped the game after acting on its request" : "dropped the game before its request");
}

void CCabinetApp::readGame()
{
    // One recv per pass is enough: bytes left in the socket make the next poll return at once.
    char chunk[4096];
    const ssize_t got = ::recv(m_game, chunk, sizeof chunk, 0);
    if (got <= 0) {
        if (got == 0 || (errno != EINTR && errno != EAGAIN))
            closeGame("game disconnected");
        return;
    }
    m_splitter.feed(chunk, static_cast<std::size_t>(got));
    std::string body;
    // A single recv can hold several requests or part of one. The loop also ends when a failed
    // send closes the connection, and the requests still queued then go unanswered.
    while (m_game >= 0 && m_splitter.next(body)) {
        const std::optional<ShellRequest> request = parseShellRequest(body);
        // An empty m_drop.command means that no drop is armed. After "drop after-stake" an "ini"
        // is still answered as usual, and the first "newp" goes to dropAt.
        if (!m_drop.command.empty() && request && request->command == m_drop.command) {
            dropAt(body);
            break;
        }
        for (const std::string& reply : m_session.handle(body))
            sendToGame(reply);
    }
    m_dirty = true;
}

void CCabinetApp::sendToGame(const std::string& body)
{
    if (m_game < 0)
        return;
    const std::string framed = kStx + body + kEtx;
    std::size_t sent = 0;
    // send may accept only part of the frame. If 60 of 100 bytes go out, the next call sends the
    // remaining 40 from offset 60.
    while (sent < framed.size()) {
        const ssize_t n = ::send(m_game, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            closeGame("game connection broke");
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

void CCabinetApp::readScript()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // End of input or a read error stops the polling of standard input. For a script, run then
    // waits only for the pending releases.
    if (got <= 0) {
        m_inputOpen = false;
        return;
    }
    m_scriptPending.append(chunk, static_cast<std::size_t>(got));
    std::size_t end;
    // A read can end in the middle of a line, so the rest stays pending: "coin 1" followed by "00"
    // and a newline runs as "coin 100". Lines after "quit" are not run.
    while (!m_quit && (end = m_scriptPending.find('\n')) != std::string::npos) {
        const std::string line = m_scriptPending.substr(0, end);
        m_scriptPending.erase(0, end + 1);
        const std::string answer = command(line);
        if (answer.empty())
            continue;
        std::fputs(answer.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

// Reads up to three words, the third only to detect too many. The checks up front let the branches
// below rely on a line in range and a known drop word. onKey calls this too and discards the
// answer.
std::string CCabinetApp::command(const std::string& text)
{
    std::istringstream words(text);
    std::string verb, argument, extra;
    words >> verb >> argument >> extra;
    if (verb.empty())
        return "";
    const CommandInfo* info = commandInfo(verb);
    if (!info)
        return jsonError("unknown command: " + verb);
    if (!extra.empty())
        return jsonError("too many words: " + text);
    int line = 0;
    if (info->argument == CommandArgument::Line && !parseLine(argument, line))
        return jsonError("line must be 0 to 15: " + argument);
    if (info->argument == CommandArgument::None && !argument.empty())
        return jsonError(verb + " takes no argument");
    if (info->argument == CommandArgument::OptionalWord && !argument.empty() && argument != "before-stake" &&
        argument != "after-stake" && argument != "before-end")
        return jsonError(verb + " takes nothing, before-stake, after-stake or before-end: " + argument);

    // The amount must use up the whole word and be above zero, so "100p" and "0" are refused
    // before the wallet is asked.
    if (verb == "coin") {
        std::int32_t pence = 0;
        std::size_t used = 0;
        if (!parseInt32(argument, pence, &used) || used != argument.size() || pence <= 0)
            return jsonError("coin needs a positive amount in pence: " + argument);
        if (!coin(pence))
            return jsonError("the wallet cannot hold that much");
        return kOk;
    }
    if (verb == "press")   { press(line); return kOk; }
    if (verb == "release") { release(line); return kOk; }
    if (verb == "tap")     { tap(line); return kOk; }
    if (verb == "lamps")   return lampsJson();
    if (verb == "wallet")  return walletJson();
    if (verb == "collect" || verb == "refund") {
        if (verb == "collect")
            m_wallet.collect();
        else
            m_wallet.refund();
        // The money changed without a request from the game, so the new figures are pushed to it.
        // With no game connected the send does nothing.
        sendToGame(m_session.walletReport());
        m_dirty = true;
        return kOk;
    }
    if (verb == "term") {
        if (m_game < 0)
            return jsonError("no game connected");
        sendToGame("/term");
        m_events.add("term sent to the game");
        return kOk;
    }
    // A bare drop hangs up at once. The other forms only arm m_drop, replacing one armed earlier,
    // and answer ok before anything happens: "before-stake" becomes newp with false, "after-stake"
    // newp with true.
    if (verb == "drop") {
        if (argument.empty())
            hangUp("dropped the game");
        else
            m_drop = argument == "before-end" ? PendingDrop{ "endp", false }
                                              : PendingDrop{ "newp", argument == "after-stake" };
        return kOk;
    }
    if (verb == "listen") {
        std::string error;
        return listen(error) ? kOk : jsonError(error);
    }
    assert(verb == "quit");   // the last of the commands
    m_quit = true;
    return kOk;
}

void CCabinetApp::press(int line)
{
    m_session.setLine(line, true);
    sendToGame(m_session.inputReport());
    m_dirty = true;
}

void CCabinetApp::release(int line)
{
    std::erase_if(m_releases, [line](const Release& r) { return r.line == line; });
    m_session.setLine(line, false);
    sendToGame(m_session.inputReport());
    m_dirty = true;
}

// Held long enough for the game to see it in a frame, then let go.
void CCabinetApp::tap(int line)
{
    press(line);
    m_releases.push_back({line, CClock::tickCountMs() + kTapMs});
}

// Lines pressed in one input report, so the game sees them down in the same frame.
void CCabinetApp::tapTogether(std::uint32_t lines)
{
    const std::uint32_t releaseMs = CClock::tickCountMs() + kTapMs;
    for (int line = 0; line < CCabinetSession::kLines; ++line)
        if (lines & (1u << line)) {
            m_session.setLine(line, true);
            m_releases.push_back({line, releaseMs});
        }
    sendToGame(m_session.inputReport());
    m_dirty = true;
}

void CCabinetApp::releaseDue(std::uint32_t nowMs)
{
    // Due entries are copied out first because release erases from m_releases, which must not
    // happen while it is being iterated.
    std::vector<Release> due;
    // The signed difference stays right when the millisecond counter wraps. With atMs 0xFFFFFFF0
    // and nowMs 0x10 it is 32, so the release is due, where a plain comparison would say it is
    // not.
    for (const Release& r : m_releases)
        if (static_cast<std::int32_t>(nowMs - r.atMs) >= 0)
            due.push_back(r);
    for (const Release& r : due)
        release(r.line);
}

bool CCabinetApp::coin(std::int32_t pence)
{
    if (!m_wallet.insertCoin(pence))
        return false;
    sendToGame(m_session.walletReport());
    m_dirty = true;
    return true;
}

void CCabinetApp::autoplay(std::uint32_t nowMs)
{
    CabinetView view;
    view.lamps = m_session.lamps();
    view.gameConnected = m_game >= 0;
    view.playOpen = m_wallet.openPlayId() > 0;
    view.spendable = m_wallet.figures().spendable;
    view.buttonHeld = !m_releases.empty();
    const AutoplayAction action = m_autoplayer.next(view, nowMs);
    if (action.lines != 0)
        tapTogether(action.lines);
    if (action.coin > 0)
        coin(action.coin);
}

std::string CCabinetApp::walletJson() const
{
    const WalletFigures f = m_wallet.figures();
    return jsonLine({ { "credit", f.credit }, { "bank", f.bank }, { "spendable", f.spendable },
                      { "collectable", f.collectable }, { "transferable", f.transferable }, { "paying", f.paying } });
}

std::string CCabinetApp::lampsJson() const
{
    Json lamps = Json::array();
    for (int i = 0; i < CCabinetSession::kLines; ++i)
        lamps.push_back(m_session.lamps()[i]);
    return jsonLine({ { "lamps", lamps } });
}

void CCabinetApp::readKeys()
{
    char keys[64];
    const ssize_t got = ::read(STDIN_FILENO, keys, sizeof keys);
    // Raw mode lets read return 0 when nothing was typed, but poll has just reported input, so 0
    // here means the input has ended. The app then keeps serving without keys.
    if (got <= 0) {
        m_inputOpen = false;
        return;
    }
    for (ssize_t i = 0; i < got; ++i)
        onKey(keys[i]);
}

void CCabinetApp::onKey(char key)
{
    if (key >= '0' && key <= '7')
        tap(key - '0');
    else if (key == 'c')
        coin(100);
    else if (key == 'n')
        coin(1000);
    else if (key == 'x')
        command("collect");
    else if (key == 't')
        command("term");
    else if (key == 'p') {
        m_view.toggleLog();
        m_dirty = true;
    }
    else if (key == 'q' || key == 3)
        m_quit = true;
}

void CCabinetApp::draw()
{
    m_dirty = false;
    CabinetScreen screen;
    screen.port = m_port;
    screen.gameConnected = m_game >= 0;
    screen.autoplay = m_options.autoplay;
    screen.mode = m_options.config.mode;
    screen.money = m_wallet.figures();
    screen.openPlayId = m_wallet.openPlayId();
    screen.lamps = m_session.lamps();
    screen.closedMask = m_session.closedMask();
    // These point at the live logs instead of copying them, so the screen must not outlive this
    // call.
    screen.events = &m_events.lines();
    screen.protocol = &m_session.recent();
    m_view.draw(screen);
}

void CCabinetApp::enterRawTerminal()
{
    if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        return;
    termios raw = g_savedTerminal;
    // Clearing ICANON delivers keys without Enter, and clearing ECHO keeps them off the screen.
    // ISIG stays set, so Ctrl-C still raises SIGINT.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // The flag is set only once the modes have really changed, so leaveRawTerminal cannot write
    // back modes that were never saved.
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
        m_rawTerminal = true;
}

void CCabinetApp::leaveRawTerminal()
{
    if (!m_rawTerminal)
        return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    m_rawTerminal = false;
}
