// The shell link's connection, thread, request hand-over and the game's shell operations.
#include "shell/ShellLink.h"

#include "log/ErrorLog.h"
#include "shell/ShellMessages.h"
#include "shell/ShellResponder.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kComponent = "ShellLink";

// Waits at most timeoutMs for the socket (when given) or for a wake-up; true when the socket is ready.
bool pollSocket(int socket, short events, int wakeFd, int timeoutMs)
{
    pollfd fds[2] = { { wakeFd, POLLIN, 0 }, { socket, events, 0 } };
    const int ready = ::poll(fds, socket >= 0 ? 2 : 1, timeoutMs);
    if (ready <= 0)
        return false;
    if (fds[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
    }
    return socket >= 0 && (fds[1].revents & (events | POLLHUP | POLLERR)) != 0;
}

// Connects the socket to the shell at server (dotted IPv4) and port; false for an address that
// does not parse or a shell that does not answer.
bool connectSocket(int sock, const std::string& server, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return port > 0 && port <= 65535 && ::inet_pton(AF_INET, server.c_str(), &address.sin_addr) == 1 &&
           ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool isClosedConnection(int error)
{
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == ECONNABORTED ||
           error == EBADF;
}

} // namespace

std::unique_ptr<ShellLink> ShellLink::create(int mode, int inputLines, int lampLines, const std::string& server,
                                             int port)
{
    std::unique_ptr<ShellLink> link(new ShellLink(inputLines, lampLines));
    if (mode == kSocketMode)
        link->connectTo(server, port);
    link->m_running = true;   // before the thread starts, so the first request is never refused
    link->m_thread = std::jthread([raw = link.get()](std::stop_token stop) { raw->run(stop); });
    return link;
}

std::unique_ptr<ShellLink> ShellLink::createInProcess(int inputLines, int lampLines, InProcessShell shell)
{
    std::unique_ptr<ShellLink> link(new ShellLink(inputLines, lampLines));
    link->m_inProcess = std::move(shell);
    link->m_transport = kInProcessTransport;
    link->m_running = true;
    return link;
}

ShellLink::ShellLink(int inputLines, int lampLines)
    : m_state(inputLines, lampLines)
    , m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ShellLink::~ShellLink()
{
    shutdown();
}

void ShellLink::connectTo(const std::string& server, int port)
{
    m_server = server;
    m_port = port;
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return;   // no socket at all: the responder transport stays
    if (!connectSocket(sock, server, port)) {
        ::close(sock);
        m_transport = kNoTransport;
        return;
    }
    m_socket = sock;
    m_transport = kSocketTransport;
}

// The link thread tries a lost shell again now and then; the game learns of it through
// takeReconnection and shakes hands anew.
void ShellLink::reconnect()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextReconnect)
        return;
    m_nextReconnect = now + std::chrono::milliseconds(kReconnectMs);
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return;
    if (!connectSocket(sock, m_server, m_port)) {
        ::close(sock);
        return;
    }
    m_buffer.clear();
    m_socket = sock;
    ++m_reconnections;
    logError(kComponent, "Shell link back: connected again to %s:%d", m_server.c_str(), m_port);
}

bool ShellLink::isLinkUp() const
{
    return m_transport.load() != kSocketTransport || m_socket.load() >= 0;
}

bool ShellLink::takeReconnection()
{
    const std::uint32_t count = m_reconnections.load();
    if (count == m_reconnectionsTaken)
        return false;
    m_reconnectionsTaken = count;
    return true;
}

std::optional<std::int32_t> ShellLink::openPlayAtHandshake() const
{
    const std::int32_t open = m_openPlayAtHandshake.load();
    if (open == INT32_MIN)
        return std::nullopt;
    return open;
}

void ShellLink::resumePlay(std::int32_t playId, std::int32_t unreportedWin)
{
    const std::uint32_t start = m_playStart.load() == UINT32_MAX ? 1 : m_playStart.load() + 1;
    m_state.values.playId = playId;
    m_unreportedWin = unreportedWin;
    m_playStart = start;
    m_playStartAcknowledged = start;
}

void ShellLink::resendLamps()
{
    std::array<std::uint32_t, 4> masks{};   // by state 0..3
    for (int line = 0; line < m_state.lampLineCount(); ++line) {
        const std::int32_t state = m_state.lamps[line].load();
        if (state >= 0 && state < static_cast<std::int32_t>(masks.size()))
            masks[static_cast<std::size_t>(state)] |= 1u << line;
    }
    for (std::size_t state = 0; state < masks.size(); ++state) {
        if (masks[state] == 0)
            continue;
        const std::string text = "sops?ops=" + std::to_string(static_cast<std::int32_t>(masks[state])) +
                                 "&state=" + std::to_string(state);
        send(text.c_str(), false);
    }
}

bool ShellLink::setResponder(Responder responder)
{
    if (!responder)
        return false;
    std::lock_guard lock(m_responderMutex);
    m_responder = std::move(responder);
    m_transport = kResponderTransport;
    return true;
}

bool ShellLink::installBuiltInResponder(const ShellResponderSettings& settings, const IShellKeyboard* keyboard)
{
    auto responder = std::make_unique<ShellResponder>(settings, keyboard);
    ShellResponder* raw = responder.get();
    {
        std::lock_guard lock(m_responderMutex);
        // The previous built-in responder (if any) is only dropped once the new one is in place.
        m_responder = [raw](char* buffer, std::size_t capacity) { return raw->respond(buffer, capacity); };
        m_builtIn.swap(responder);
        m_transport = kResponderTransport;
    }
    return true;
}

void ShellLink::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

// The pause between cycles: at most one cycle long, cut short by a queued request or by bytes
// arriving, so that neither waits out the rest of the pause.
void ShellLink::pause()
{
    const bool watchSocket = m_transport.load() == kSocketTransport && !m_buffer.isComplete();
    pollSocket(watchSocket ? m_socket.load() : -1, POLLIN, m_wakeFd, kCycleMs);
}

void ShellLink::waitMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int ShellLink::send(const char* text, bool wait, ShellAckHandler handler)
{
    return sendRequest(text, wait, std::move(handler)).id;
}

ShellLink::Sent ShellLink::sendRequest(const char* text, bool wait, ShellAckHandler handler)
{
    if (m_inProcess)
        return sendInProcess(text, wait, std::move(handler));
    if (!text || !m_running.load() || !isLinkUp() || m_sendBusy.exchange(true))
        return {};   // only a second sending thread ever finds the slot taken
    const std::int32_t id = m_state.nextRequestId.load();
    if (handler) {
        handler(0);
        m_state.pending.add(id, std::move(handler));   // a full table drops the entry
    }
    // Named before the request can go out, so that no reply is missed.
    const std::uint64_t ticket = wait ? m_state.replyWait.begin(id) : 0;
    const std::string framed = frameRequest(id, text);
    m_outgoing.store(&framed);
    wake();
    while (m_outgoing.load() && m_running.load())
        waitMs(1);
    m_outgoing.store(nullptr);
    Sent sent{ id, false };
    if (wait) {
        sent.replied = waitForReply(ticket);
        m_state.replyWait.end();
    }
    advanceRequestId(id);
    m_sendBusy = false;
    return sent;
}

// A reply may have named a new next id meanwhile; then it stands. Ids stay positive.
void ShellLink::advanceRequestId(std::int32_t id)
{
    std::int32_t expected = id;
    m_state.nextRequestId.compare_exchange_strong(expected, id == INT32_MAX ? 1 : id + 1);
}

// The same request, id and acknowledgement as over a socket, handed to the shell at once.
ShellLink::Sent ShellLink::sendInProcess(const char* text, bool wait, ShellAckHandler handler)
{
    if (!text || !m_running.load())
        return {};
    const std::int32_t id = m_state.nextRequestId.load();
    if (handler) {
        handler(0);
        m_state.pending.add(id, std::move(handler));
    }
    m_inProcess(std::to_string(id) + "/" + text, m_inbox);
    Sent sent{ id, false };
    if (wait) {
        const std::uint64_t ticket = m_state.replyWait.begin(id);
        deliver();
        sent.replied = m_state.replyWait.hasArrived(ticket);
        m_state.replyWait.end();
    }
    advanceRequestId(id);
    return sent;
}

int ShellLink::deliver()
{
    std::vector<std::string> messages;
    messages.swap(m_inbox);
    for (const std::string& message : messages)
        handleShellMessage(m_state, message.data(), message.size());
    return static_cast<int>(messages.size());
}

void ShellLink::post(std::string body)
{
    m_inbox.push_back(std::move(body));
}

// The wait is measured on the steady clock, not counted in sleeps, so a loaded machine does not
// stretch it. It is real time even when the game's clock is driven by hand: the shell answers
// in real time.
bool ShellLink::waitForReply(std::uint64_t ticket) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_replyWaitMs);
    while (!m_state.replyWait.hasArrived(ticket)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        waitMs(1);
    }
    return true;
}

void ShellLink::shutdown()
{
    if (m_shutDown.exchange(true))
        return;
    if (m_running.load())
        send("end", false);
    m_thread.request_stop();
    wake();
    if (m_thread.joinable())
        m_thread.join();
    m_state.pending.clear();
    const int sock = m_socket.exchange(-1);
    if (sock >= 0)
        ::close(sock);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
}

void ShellLink::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        cycle();
        pause();
    }
    m_running = false;
}

// One cycle: read (or ask the responder), then either handle what is complete or write the
// waiting request; never both in one cycle.
void ShellLink::cycle()
{
    if (m_transport.load() == kSocketTransport && m_socket.load() < 0 && m_port > 0)
        reconnect();
    receive();
    if (m_buffer.isComplete()) {
        m_buffer.walk([this](const char* message, std::size_t length) {
            handleShellMessage(m_state, message, length);
        });
        return;
    }
    const std::string* request = m_outgoing.load();
    if (!request)
        return;
    transmit(*request);
    m_outgoing.store(nullptr);
}

void ShellLink::receive()
{
    const int transport = m_transport.load();
    if (transport == kSocketTransport) {
        if (m_socket.load() >= 0 && !m_buffer.isComplete())
            readSocket();
        return;
    }
    if (transport != kResponderTransport)
        return;
    std::lock_guard lock(m_responderMutex);
    if (m_responder)
        m_buffer.noteResponderResult(m_responder(m_buffer.data(), CShellReceiveBuffer::kCapacity));
}

void ShellLink::readSocket()
{
    // With a request waiting, only look for bytes already there, so the request goes out now.
    const int sock = m_socket.load();
    const int waitMs = m_outgoing.load() ? 0 : kCycleMs;
    if (!pollSocket(sock, POLLIN, m_wakeFd, waitMs))
        return;
    char* target = m_buffer.readPosition();
    const std::size_t room = m_buffer.room();
    const ssize_t got = ::recv(sock, target, room, 0);
    if (got > 0) {
        m_buffer.noteRead(static_cast<std::size_t>(got));
        return;
    }
    if (got == 0 || isClosedConnection(errno))
        dropSocket("the shell closed the connection");
}

void ShellLink::transmit(const std::string& framed)
{
    switch (m_transport.load()) {
    case kSocketTransport:
        writeSocket(framed);
        break;
    case kResponderTransport:
        m_buffer.placeRequest(framed);
        break;
    default:
        break;   // no transport: the request is dropped
    }
}

// Retries until every byte is out, unless the connection is gone, when the request is dropped.
void ShellLink::writeSocket(const std::string& framed)
{
    std::size_t sent = 0;
    while (sent < framed.size()) {
        const int sock = m_socket.load();
        if (sock < 0)
            return;
        if (!pollSocket(sock, POLLOUT, m_wakeFd, kCycleMs))
            continue;
        const ssize_t n = ::send(sock, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && isClosedConnection(errno)) {
            dropSocket("the shell connection broke while sending");
            return;
        }
    }
}

void ShellLink::dropSocket(const char* why)
{
    const int sock = m_socket.exchange(-1);
    if (sock < 0)
        return;
    ::close(sock);
    // What was sent on the lost connection is never answered; a reply on the next one that
    // carries one of its ids is not its reply.
    m_state.pending.clear();
    logError(kComponent, "Shell link lost: %s; no play is taken until it is back", why);
}

ShellHandshake ShellLink::initialise(std::initializer_list<const char*> parameters)
{
    if (parameters.size() == 0)
        return {};
    std::string text = "ini?";
    bool first = true;
    for (const char* parameter : parameters) {
        if (!parameter)
            continue;
        if (!first)
            text += '&';
        text += parameter;
        first = false;
    }
    // A reply that names a play ("pId=", -1 for none) tells which play the shell holds open; it
    // does not change the game's own open play, which only a stake's reply sets.
    m_openPlayAtHandshake = INT32_MIN;
    auto noteOpenPlay = [this](int acknowledged) {
        if (acknowledged && m_state.messageNamesPlay.load())
            m_openPlayAtHandshake = m_state.messagePlayId.load();
    };
    const Sent sent = sendRequest(text.c_str(), true, noteOpenPlay);
    if (!sent.replied)
        m_openPlayAtHandshake = INT32_MIN;
    return ShellHandshake{ sent.id != -1, sent.replied };
}

ShellHandshake ShellLink::identify(int replyWaitMs)
{
    setReplyWaitMs(replyWaitMs);
    const ShellHandshake handshake = initialise({ "ver=1.2", "appId=Quillpot.B4" });
    setReplyWaitMs(kReplyWaitMs);
    return handshake;
}

bool ShellLink::setLamps(int state, std::initializer_list<int> lines)
{
    std::uint32_t changes = 0;
    for (int line : lines)
        if (line >= 0 && line < m_state.lampLineCount() && m_state.lamps[line].load() != state)
            changes |= 1u << line;
    if (changes == 0)
        return false;
    const std::string text = "sops?ops=" + std::to_string(static_cast<std::int32_t>(changes)) +
                             "&state=" + std::to_string(state);
    if (send(text.c_str(), false) == -1)
        return false;
    for (int line = 0; line < m_state.lampLineCount(); ++line)
        if (changes & (1u << line))
            m_state.lamps[line] = state;
    return true;
}

// Every start, refused or not, is a play of its own: only its own reply acknowledges it, so a
// late reply to an earlier start never lets a win be reported under that start's play id. The
// reply's play id becomes the open play's, -1 (refused) when it carries no valid one; no other
// message changes it.
bool ShellLink::startPlay(std::int32_t spend)
{
    const std::uint32_t start = m_playStart.load() == UINT32_MAX ? 1 : m_playStart.load() + 1;   // never 0
    m_playStart = start;
    if (m_state.values.spendable.load() <= 0)
        return false;
    const std::string text = "newp?spend=" + std::to_string(spend);
    auto acknowledge = [this, start](int acknowledged) {
        if (!acknowledged || m_playStart.load() != start)
            return;   // a reply to an earlier start (its id used again) names no play of now
        m_state.values.playId = m_state.messagePlayId.load();
        m_playStartAcknowledged = start;
    };
    return send(text.c_str(), false, acknowledge) != -1;
}

bool ShellLink::isPlayStartAcknowledged() const
{
    const std::uint32_t start = m_playStart.load();
    return start != 0 && m_playStartAcknowledged.load() == start;
}

bool ShellLink::endPlay()
{
    if (!isPlayStartAcknowledged())
        return false;
    const std::int32_t win = m_unreportedWin.load();
    const std::string text = "endp?pId=" + std::to_string(m_state.values.playId.load()) +
                             "&win=" + std::to_string(win);
    if (send(text.c_str(), false) == -1)
        return false;   // the win stays unreported for the next attempt
    m_unreportedWin.fetch_sub(win);
    return true;
}

bool ShellLink::requestFreePlay()
{
    return send("freep", false) != -1;
}

void ShellLink::requestTransfer()
{
    if (m_state.values.transferable.load() != 0)
        send("transfer", false);
}

std::int32_t ShellLink::addWin(std::int32_t amount)
{
    const std::int32_t unreported = m_unreportedWin.fetch_add(amount) + amount;
    return m_state.values.bank.load() + unreported;
}

bool ShellLink::inputLine(int line, int value)
{
    if (line < 0 || line >= m_state.inputLineCount())
        return false;
    if (value != -1) {
        m_state.latched[line] = value != 0;
        return false;
    }
    if (m_state.latched[line].exchange(false))
        return true;
    return m_state.closed[line].load();
}

std::uint32_t ShellLink::closedLines() const
{
    std::uint32_t mask = 0;
    for (int line = 0; line < m_state.inputLineCount(); ++line)
        if (m_state.closed[line].load() || m_state.latched[line].load())
            mask |= 1u << line;
    return mask;
}

int ShellLink::lampState(int line) const
{
    if (line < 0 || line >= m_state.lampLineCount())
        return -1;
    return m_state.lamps[line].load();
}

bool ShellLink::modeIs(const char* name) const
{
    if (!name)
        return false;
    return ::strcasecmp(m_state.values.getMode().c_str(), name) == 0;
}

std::string ShellLink::modeIs() const
{
    return m_state.values.getMode();
}
