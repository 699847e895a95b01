// What the shell link knows: the shell's values, the input and lamp lines, request ids, pending acks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class IShellWindow;

/// Called with 0 when its request is sent (reset your acknowledged state) and 1 when the reply arrives.
using ShellAckHandler = std::function<void(int acknowledged)>;
/// Called on the link thread when the shell says "term".
using ShellQuitCallback = void (*)();

/// The shell's figures and settings. Written only by the message handler on the link thread, read
/// by the game on the main thread; numbers are atomic words, texts sit behind one small mutex.
class ShellValues {
public:
    static constexpr std::size_t kModeLength = 127;
    static constexpr std::size_t kVarsRootLength = 259;
    static constexpr std::size_t kNoteLength = 255;   // action and reason texts

    std::atomic<std::int32_t> spendable{0};
    std::atomic<std::int32_t> credit{0};
    std::atomic<std::int32_t> bank{0};
    std::atomic<std::int32_t> collectable{0};
    std::atomic<std::int32_t> transferable{0};
    std::atomic<std::int32_t> paying{0};
    std::atomic<std::int32_t> playId{-1};   // the open play's: set only by the reply to its stake
    std::array<std::atomic<std::int32_t>, 2> stakes{};
    std::array<std::atomic<std::int32_t>, 2> prizes{};
    std::atomic<std::int32_t> returnPercentage{0};
    std::atomic<float> returnPercentageReal{78.0f};
    std::atomic<std::int32_t> gameVolume{100};
    std::atomic<bool> cursor{false};
    std::atomic<bool> border{false};
    std::array<std::atomic<std::int32_t>, 4> clientRect{};   // left, top, right, bottom
    std::atomic<bool> hasFirstStakeAndPrize{false};   // a "sap=" with at least its first stake and prize came
    std::atomic<bool> terminated{false};
    std::atomic<bool> failed{false};

    std::string getMode() const;
    std::string getVarsRoot() const;
    std::string getAction() const;
    std::string getReason() const;
    /// Each cut to its field's length.
    void setMode(std::string_view text);
    void setVarsRoot(std::string_view text);
    void setAction(std::string_view text);
    void setReason(std::string_view text);

private:
    mutable std::mutex m_textMutex;
    std::string m_mode;
    std::string m_varsRoot;
    std::string m_action;
    std::string m_reason;
};

/// The requests awaiting their reply: 256 slots of {id, handler}. Filled by the sender, emptied by
/// the link thread; a mutex keeps the two apart while a slot changes.
class ShellPendingTable {
public:
    static constexpr std::size_t kSlots = 256;

    /// Into the first empty slot; false (and the handler is never called) when all are taken.
    bool add(std::int32_t id, ShellAckHandler handler);
    /// Removes the first entry with that id and calls its handler with 1; false when none matched.
    bool acknowledge(std::int32_t id);
    std::size_t used() const;
    void clear();

private:
    struct Entry {
        bool used = false;
        std::int32_t id = 0;
        ShellAckHandler handler;
    };

    mutable std::mutex m_mutex;
    std::array<Entry, kSlots> m_entries;
    std::size_t m_used = 0;
};

/// The one reply a sender waits for. Each word has one writer: the sender names the wait in
/// m_awaited (the id in the low 32 bits, a count of waits above it, so that no two waits look
/// alike even when the shell has the same id used again), and the message handler copies that
/// word to m_arrived when a reply with the id comes. A reply the handler matched just as its
/// wait ended can then never count for the next wait.
class ShellReplyWait {
public:
    /// Sender: from now on a reply with id ends the wait; returns the wait's ticket.
    std::uint64_t begin(std::int32_t id);
    /// Sender: nobody waits any more.
    void end();
    /// Message handler (link thread): a reply with id arrived.
    void noteReply(std::int32_t id);
    /// Sender: the reply of the wait with this ticket has arrived.
    bool hasArrived(std::uint64_t ticket) const { return m_arrived.load() == ticket; }

private:
    static constexpr std::uint64_t kNobody = 0xFFFFFFFFu;   // wait count 0, id -1

    std::uint64_t m_waits = 0;                      // sender only
    std::atomic<std::uint64_t> m_awaited{kNobody};  // the sender writes
    std::atomic<std::uint64_t> m_arrived{kNobody};  // the message handler writes
};

/// Everything the message handler reads and writes.
class ShellState {
public:
    static constexpr int kMaxLines = 32;   // the closed mask is one 32-bit word
    static constexpr std::int32_t kMaxVolume = 100;

    ShellState(int inputLines, int lampLines);

    ShellValues values;
    ShellPendingTable pending;
    std::atomic<std::int32_t> nextRequestId{1};
    std::atomic<std::int32_t> lastReplyId{-1};
    /// The play id of the message being handled: -1 when it carries none, or no whole number
    /// from 0 to 2^31 - 1 (link thread). Only the reply to a stake makes it the open play's id.
    std::atomic<std::int32_t> messagePlayId{-1};
    /// Whether the message being handled has a "pId=" field at all (link thread).
    std::atomic<bool> messageNamesPlay{false};
    /// The reply a sender waits for; the message handler notes every reply id it reads.
    ShellReplyWait replyWait;
    std::atomic<IShellWindow*> window{nullptr};
    std::atomic<ShellQuitCallback> quitCallback{nullptr};

    int inputLineCount() const { return m_inputLines; }
    int lampLineCount() const { return m_lampLines; }
    /// The shell's latest report for each input line (link thread writes).
    std::array<std::atomic<bool>, kMaxLines> closed{};
    /// Presses latched by the game itself (main thread).
    std::array<std::atomic<bool>, kMaxLines> latched{};
    /// The lamp state last sent for each lamp line (main thread).
    std::array<std::atomic<std::int32_t>, kMaxLines> lamps{};

private:
    int m_inputLines;
    int m_lampLines;
};
