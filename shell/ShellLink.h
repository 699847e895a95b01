// The game's link to the shell: one TCP connection (or the built-in responder), its thread and messages.
#pragma once

#include "shell/ShellFraming.h"
#include "shell/ShellState.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

/// What the identity handshake did. Converts to queued, as the handshake's plain result.
struct ShellHandshake {
    bool queued = false;    // the request went out to the link thread
    bool replied = false;   // the shell's reply arrived within the reply wait
    explicit operator bool() const { return queued; }
};

class IShellKeyboard;
class IShellWindow;
class ShellResponder;
struct ShellResponderSettings;

/// One instance for the whole run. The main thread sends and reads the values; the link thread
/// (every 10 ms) does all socket work, the responder, the message handler and the ack handlers.
class ShellLink {
public:
    /// Transport states.
    static constexpr int kResponderTransport = 0;
    static constexpr int kSocketTransport = 1;
    static constexpr int kNoTransport = 2;
    static constexpr int kInProcessTransport = 3;

    static constexpr int kSocketMode = 1;
    static constexpr int kReplyWaitMs = 5000;
    static constexpr int kCycleMs = 10;
    /// While a lost connection is down, the link tries the shell again this often.
    static constexpr int kReconnectMs = 500;

    /// Takes the receive buffer and returns the length of a whole message it placed there, or 0.
    using Responder = std::function<int(char* buffer, std::size_t capacity)>;
    /// A shell in the same process: takes a request's body ("id/command?fields") and appends the
    /// bodies of the messages it answers with.
    using InProcessShell = std::function<void(std::string_view body, std::vector<std::string>& answers)>;

    /// Mode 1 connects (blocking) to server:port; other modes leave the responder transport.
    /// A failed connection shows only in the transport state. The link thread starts here.
    static std::unique_ptr<ShellLink> create(int mode, int inputLines, int lampLines,
                                             const std::string& server = "127.0.0.1", int port = 6669);
    /// A link with no thread and no socket: each request goes to the shell as it is sent, and the
    /// shell's answers wait for deliver() (a request sent with wait has its answers delivered
    /// before send returns), so a driver of the manual clock decides when the game sees them.
    static std::unique_ptr<ShellLink> createInProcess(int inputLines, int lampLines, InProcessShell shell);
    ~ShellLink();
    ShellLink(const ShellLink&) = delete;
    ShellLink& operator=(const ShellLink&) = delete;

    int getTransportState() const { return m_transport.load(); }
    /// Installs the responder and switches to the responder transport; false for an empty one.
    bool setResponder(Responder responder);
    /// Installs a built-in responder with its own wallet, reading the keyboard (may be null).
    bool installBuiltInResponder(const ShellResponderSettings& settings, const IShellKeyboard* keyboard);

    /// Queues a request and waits until the link thread has taken it (and, with wait, for its
    /// reply, at most the reply wait by the clock). Returns the id used, or -1 when refused.
    int send(const char* text, bool wait, ShellAckHandler handler = {});
    /// Sends "end", stops the thread and closes the socket. Also run by the destructor.
    void shutdown();
    /// In-process transport: hands every message the shell has sent since the last call to the
    /// message handler, in order; returns how many.
    int deliver();
    /// In-process transport: a message of the shell's own (a money report) for the next deliver().
    void post(std::string body);

    /// "ini?" with the parameters joined by "&", sent with wait: whether it was queued and
    /// whether its reply arrived (any message carrying its id, whatever followed it).
    ShellHandshake initialise(std::initializer_list<const char*> parameters);
    /// The game's one handshake ("ini?ver=1.2&appId=Quillpot.B4"), waiting at most replyWaitMs.
    ShellHandshake identify(int replyWaitMs = kReplyWaitMs);
    /// Sends the lines in range whose stored state differs; false when nothing changed.
    bool setLamps(int state, std::initializer_list<int> lines);
    /// "newp?spend=" when spendable money is above 0; only its own reply acknowledges the play's
    /// start. A start made, refused or not, ends the previous play's acknowledgement, so nothing
    /// can end under the previous play's id.
    bool startPlay(std::int32_t spend);
    /// "endp?pId=&win=" once the play's start is acknowledged; the unreported win is then 0.
    bool endPlay();
    bool requestFreePlay();
    void requestTransfer();
    /// Adds to the unreported win; returns bank plus unreported win.
    std::int32_t addWin(std::int32_t amount);
    /// Value -1 reads the line (a latched press first); any other value latches (non-zero) or
    /// clears (0) a press and returns false.
    bool inputLine(int line, int value = -1);
    /// Bit n set while input line n reads closed or holds a latched press; reading it takes no
    /// latched press away.
    std::uint32_t closedLines() const;
    /// The lamp state last sent, or -1 outside the table.
    int lampState(int line) const;
    /// True when the mode text equals name, letters compared without regard to case.
    bool modeIs(const char* name) const;
    /// The mode text itself.
    std::string modeIs() const;

    void setWindow(IShellWindow* window) { m_state.window = window; }
    void setQuitCallback(ShellQuitCallback callback) { m_state.quitCallback = callback; }

    const ShellValues& values() const { return m_state.values; }
    std::int32_t getUnreportedWin() const { return m_unreportedWin.load(); }
    /// The shell has answered the last startPlay.
    bool isPlayStartAcknowledged() const;
    /// Takes up a play opened before this run (or before the link was lost): its id, its win so
    /// far, and its start as acknowledged, so that its end can go. An id below 0 is a stake the
    /// shell did not take.
    void resumePlay(std::int32_t playId, std::int32_t unreportedWin);
    /// False while a lost socket connection is down (requests are then refused, not dropped).
    bool isLinkUp() const;
    /// True once after each reconnection of a lost link; the game then shakes hands again.
    bool takeReconnection();
    /// The play the shell named in its reply to the last handshake ("pId="), if it named one.
    std::optional<std::int32_t> openPlayAtHandshake() const;
    /// Sends every lamp's stored state again (a shell that was away has none of them).
    void resendLamps();
    std::int32_t getNextRequestId() const { return m_state.nextRequestId.load(); }
    std::int32_t getLastReplyId() const { return m_state.lastReplyId.load(); }
    std::size_t pendingCount() const { return m_state.pending.used(); }
    /// Shortens the wait for a reply (tests); 5000 ms normally.
    void setReplyWaitMs(int ms) { m_replyWaitMs = ms; }

private:
    struct Sent {
        int id = -1;
        bool replied = false;
    };

    ShellLink(int inputLines, int lampLines);
    Sent sendRequest(const char* text, bool wait, ShellAckHandler handler);
    Sent sendInProcess(const char* text, bool wait, ShellAckHandler handler);
    void advanceRequestId(std::int32_t id);
    bool waitForReply(std::uint64_t ticket) const;
    void connectTo(const std::string& server, int port);
    void run(std::stop_token stop);
    void cycle();
    void receive();
    void readSocket();
    void transmit(const std::string& framed);
    void writeSocket(const std::string& framed);
    void dropSocket(const char* why);
    void reconnect();
    void wake();
    void pause();
    static void waitMs(int ms);

    ShellState m_state;
    std::atomic<int> m_transport{kResponderTransport};
    std::atomic<int> m_socket{-1};                   // link thread, once connected
    CShellReceiveBuffer m_buffer;                    // link thread
    std::mutex m_responderMutex;                     // installed on the main thread, called on the link thread
    Responder m_responder;
    std::unique_ptr<ShellResponder> m_builtIn;
    InProcessShell m_inProcess;                      // set only for the in-process transport
    std::vector<std::string> m_inbox;                // its answers, until deliver()
    std::atomic<const std::string*> m_outgoing{nullptr};   // set by the sender, emptied by the link thread
    std::atomic<bool> m_sendBusy{false};                   // a sender holds the slot, from queueing to return
    std::atomic<std::int32_t> m_unreportedWin{0};          // main thread
    std::atomic<std::uint32_t> m_playStart{0};             // the last startPlay's number (main thread)
    std::atomic<std::uint32_t> m_playStartAcknowledged{0}; // the acknowledged start's (the ack handler)
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_shutDown{false};
    int m_replyWaitMs = kReplyWaitMs;
    std::string m_server;                            // set before the thread starts
    int m_port = 0;
    std::chrono::steady_clock::time_point m_nextReconnect{};   // link thread
    std::atomic<std::uint32_t> m_reconnections{0};   // link thread counts, the main thread takes
    std::uint32_t m_reconnectionsTaken = 0;          // main thread
    std::atomic<std::int32_t> m_openPlayAtHandshake{INT32_MIN};   // set as the handshake reply is read; INT32_MIN: not named
    int m_wakeFd = -1;                               // written by senders to cut the link thread's pause short
    std::jthread m_thread;
};
