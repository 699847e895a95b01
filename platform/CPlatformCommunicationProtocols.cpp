// Platform attach by kind: nothing, a TCP peer with a farewell, the automation platform, the
// platform library, or the cursor platform.
#include "platform/CPlatformCommunicationProtocols.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "log/ErrorLog.h"
#include "platform/CAutomation.h"
#include "settings/CGameSettings.h"
#include "settings/CUserOptions.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kComponent = "CPlatformCommunicationProtocols";
constexpr std::size_t kPathLength = 259;
constexpr std::size_t kReceiveBytes = 128;
constexpr int kStakeIndexes = 9;

// Automation methods of the platform, by dispatch id.
constexpr int kMethodStake = 20;
constexpr int kMethodRelease = 39;
constexpr int kMethodBank = 14;
constexpr int kMethodTransfer = 43;

// Library names tried at start, in order.
constexpr std::array<const char*, 2> kLibraryNames{{ "libwgpcomm.so", "wgpcomm.so" }};

} // namespace

CPlatformCommunicationProtocols& CPlatformCommunicationProtocols::get()
{
    static CPlatformCommunicationProtocols protocols;
    return protocols;
}

// The two default sources are only stored here and are called during an attach, so the setters can
// still replace them beforehand.
CPlatformCommunicationProtocols::CPlatformCommunicationProtocols()
    : m_lookup([](std::string_view key, int kind) { return CUserOptions::get().lookup(key, kind); })
    , m_priceOfPlay([] { return CGameSettings::get().price(0); })
{
    for (const char* name : kLibraryNames)
        if (loadPlatformLibrary(name))
            break;
}

CPlatformCommunicationProtocols::~CPlatformCommunicationProtocols()
{
    // Only frees the resources; the farewell and the transfer of odd pence need a call to detach()
    // first.
    closeSocket();
    unloadLibrary();
}

void CPlatformCommunicationProtocols::setVariablesPath(std::string path)
{
    if (path.size() > kPathLength)
        path.resize(kPathLength);
    m_variablesPath = std::move(path);
}

bool CPlatformCommunicationProtocols::loadPlatformLibrary(const std::string& path)
{
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    // The old library is let go only once the new one is open, so a failed load leaves the present
    // one in use.
    unloadLibrary();
    m_library = library;
    m_getVariablePath = reinterpret_cast<GetVariablePath>(::dlsym(library, "WGPGetVariablePath"));
    m_getEvent = reinterpret_cast<GetEvent>(::dlsym(library, "WGPGetEvent"));
    return m_getVariablePath && m_getEvent;
}

void CPlatformCommunicationProtocols::unloadLibrary()
{
    if (m_library)
        ::dlclose(m_library);
    m_library = nullptr;
    m_getVariablePath = nullptr;
    m_getEvent = nullptr;
}

int CPlatformCommunicationProtocols::chooseKind(int kind)
{
    const std::string* option = m_lookup ? m_lookup("11", CUserOptions::kBuiltIn) : nullptr;
    if (option && !option->empty()) {
        // The byte's value counts, not a digit: a byte of 3 picks kOpen, while the text "3" is
        // byte 51, out of range, and leaves the caller's kind.
        const auto b = static_cast<unsigned char>((*option)[0]);
        if (b >= 1 && b <= 6)
            return b;
    }
    return kind;
}

bool CPlatformCommunicationProtocols::attach(int kind)
{
    kind = chooseKind(kind);
    // The old attachment ends before the new one is tried, since both use m_socket and m_dispatch.
    // If the new one then fails, nothing is attached, though m_kind keeps its former value.
    detach();
    bool attached = false;
    switch (kind) {
    case kNone:         attached = attachNone(); break;
    case kItbox:
    case kOpen:         attached = attachSocket(kind); break;
    case kAutomation:   attached = attachAutomation(); break;
    case kLibrary:      attached = attachLibrary(); break;
    case kCursorSocket: attached = attachCursorSocket(); break;
    default:            return false;
    }
    if (attached)
        publishPath();
    return attached;
}

void CPlatformCommunicationProtocols::publishPath()
{
    CEngine::get().setPlatformVariablesPath(m_variablesPath);
}

bool CPlatformCommunicationProtocols::attachNone()
{
    // A path from setVariablesPath() or an earlier attach is kept; "variable" is the fallback.
    if (m_variablesPath.empty())
        m_variablesPath = "variable";
    m_kind = kNone;
    return true;
}

// Connects over IPv4 to a port on this machine. After a failure m_socket is negative, which
// sendFarewell() and closeSocket() take as no connection.
bool CPlatformCommunicationProtocols::connectSocket(int port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        logError(kComponent, "Failed to create a socket");
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closeSocket();
        logError(kComponent, "Failed to connect socket");
        return false;
    }
    return true;
}

bool CPlatformCommunicationProtocols::attachSocket(int kind)
{
    if (!connectSocket(kSocketPort))
        return false;
    m_variablesPath = "variable";
    m_kind = kind;
    return true;
}

// Goes from programme id to class id, running object and dispatch interface, each step needing the
// one before; then one of the platform's stakes must equal the game's price of play.
bool CPlatformCommunicationProtocols::attachAutomation()
{
    const std::optional<int> classId = CAutomation::classIdFromProgrammeId(kAutomationClass);
    if (!classId) {
        logError(kComponent, "Failed to create interface");
        return false;
    }
    IAutomationObject* object = CAutomation::getActiveObject(*classId);
    if (!object) {
        logError(kComponent, "Failed to gain active object");
        return false;
    }
    IAutomationDispatch* dispatch = object->queryDispatch();
    if (!dispatch) {
        logError(kComponent, "Failed to create dispatch server");
        return false;
    }
    m_dispatch = dispatch;
    if (!findStakeIndex(*dispatch)) {
        logError(kComponent, "Unable to find correct Stake Index");
        // The platform has already been reached, so it is released before m_dispatch is dropped;
        // the result of that call makes no difference.
        std::int32_t ignored = 0;
        dispatch->invoke(kMethodRelease, {}, ignored);
        m_dispatch = nullptr;
        return false;
    }
    m_variablesPath = "~system";
    m_kind = kAutomation;
    // Makes the next readBank() ask the platform, even within a second of a read from an earlier
    // attachment.
    m_bankRead = false;
    return true;
}

bool CPlatformCommunicationProtocols::findStakeIndex(IAutomationDispatch& dispatch)
{
    const std::int32_t price = m_priceOfPlay ? m_priceOfPlay() : 0;
    // Asks for indexes 0 to 8 in turn until one matches. With a price of 50 and stakes of 10, 20
    // and 50, the third call, index 2, ends the search. A failed call counts as no match.
    for (std::int32_t index = 0; index < kStakeIndexes; ++index) {
        const std::int32_t argument[1] = { index };
        std::int32_t stake = 0;
        if (dispatch.invoke(kMethodStake, argument, stake) && stake == price)
            return true;
    }
    return false;
}

bool CPlatformCommunicationProtocols::attachLibrary()
{
    if (m_library && m_getVariablePath && m_getEvent) {
        char path[kPathLength + 1] = {};
        m_getVariablePath(path);
        // The library is told no length, so it must stay within the 260 bytes; the last one is set
        // to zero so that the path ends inside the buffer.
        path[kPathLength] = '\0';
        m_variablesPath = path;
        const auto event = static_cast<std::uint32_t>(m_getEvent());
        // The signed result was cast to unsigned to compare with 0x80000000. Either that value or
        // an empty path means there is no shell.
        if (event != kNoShellEvent && !m_variablesPath.empty()) {
            m_kind = kLibrary;
            return true;
        }
    }
    logError(kComponent, "Failed to connect to shell");
    // Unlike the other kinds, a failure here also tells the engine to quit.
    CEngine::get().setQuit();
    return false;
}

bool CPlatformCommunicationProtocols::attachCursorSocket()
{
    if (!connectSocket(kCursorPort))
        return false;
    static constexpr char kAsk[] = "SHOW_CURSOR\r\n";
    if (::send(m_socket, kAsk, sizeof kAsk - 1, MSG_NOSIGNAL) < 0) {
        closeSocket();
        return false;
    }
    pollfd fd{m_socket, POLLIN, 0};
    // Blocks the calling thread for up to 20 seconds by default. Silence, or an answer that does
    // not start with YES, leaves the cursor alone, and the attach still succeeds.
    if (::poll(&fd, 1, m_cursorAnswerMs) > 0) {
        char answer[kReceiveBytes] = {};
        const ssize_t got = ::recv(m_socket, answer, sizeof answer, 0);
        if (got >= 3 && std::memcmp(answer, "YES", 3) == 0 && m_showCursor)
            m_showCursor();
    }
    m_variablesPath = "variable";
    m_kind = kCursorSocket;
    return true;
}

void CPlatformCommunicationProtocols::detach()
{
    // m_kind is not reset, yet a second call does nothing: by then the socket is -1 or m_dispatch
    // is null. kNone and kLibrary have no farewell.
    switch (m_kind) {
    case kItbox:        sendFarewell("TERM|0|0|0|0|\r\n"); break;
    case kOpen:         sendFarewell("TERM\r\n"); break;
    case kCursorSocket: sendFarewell("GAME_EXIT\r\n"); break;
    case kAutomation:   payOddPenceToCredit(); break;
    default:            break;
    }
}

// Fire and forget: no answer is awaited.
void CPlatformCommunicationProtocols::sendFarewell(const char* text)
{
    if (m_socket < 0)
        return;
    ::send(m_socket, text, std::strlen(text), MSG_NOSIGNAL);
    closeSocket();
}

void CPlatformCommunicationProtocols::closeSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

// The player's odd pence go to credit before the game leaves.
void CPlatformCommunicationProtocols::payOddPenceToCredit()
{
    if (!m_dispatch)
        return;
    // A bank of 1234 gives 34, which leaves 1200 once transferred.
    const std::int32_t oddPence = readBank() % 100;
    if (oddPence != 0) {
        const std::int32_t argument[1] = { oddPence };
        std::int32_t transferred = 0;
        // A call that goes through but returns 0 also counts as failed; it is logged and not tried
        // again.
        if (!m_dispatch->invoke(kMethodTransfer, argument, transferred) || !transferred)
            logError(kComponent, "Failed to transfer bank to credit on exit");
    }
    // From here a second detach() pays nothing and readBank() returns 0.
    m_dispatch = nullptr;
}

std::int32_t CPlatformCommunicationProtocols::readBank()
{
    if (!m_dispatch)
        return 0;
    const std::uint32_t nowMs = CClock::tickCountMs();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 5 is 7 ms.
    if (m_bankRead && nowMs - m_bankReadMs < kBankCacheMs)
        return m_bankCache;
    std::int32_t bank = 0;
    if (m_dispatch->invoke(kMethodBank, {}, bank)) {
        m_bankCache = bank;
        m_bankReadMs = nowMs;
        m_bankRead = true;
    }
    // After a failed call this is the last figure read. The read time was not renewed, so the next
    // call asks the platform again.
    return m_bankCache;
}
