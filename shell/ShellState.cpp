// The shell link's values and pending acknowledgements.
#include "shell/ShellState.h"

#include <algorithm>

namespace {

// Holds the shell's texts under one mutex, matches acknowledgements to pending requests, and
// tracks the single reply a sender waits for. A request's handler sits in a table slot until
// acknowledge frees the slot and calls it. A wait runs from begin to end, and noteReply marks its
// ticket as arrived in between.
std::string cut(std::string_view text, std::size_t length)
{
    return std::string(text.substr(0, length));
}

int clampLines(int count)
{
    // Counts stay within the per-line arrays: 40 becomes 32 and -3 becomes 0.
    return std::clamp(count, 0, ShellState::kMaxLines);
}

} // namespace

std::string ShellValues::getMode() const
{
    std::lock_guard lock(m_textMutex);
    return m_mode;
}

std::string ShellValues::getVarsRoot() const
{
    std::lock_guard lock(m_textMutex);
    return m_varsRoot;
}

std::string ShellValues::getAction() const
{
    std::lock_guard lock(m_textMutex);
    return m_action;
}

std::string ShellValues::getReason() const
{
    std::lock_guard lock(m_textMutex);
    return m_reason;
}

void ShellValues::setMode(std::string_view text)
{
    std::lock_guard lock(m_textMutex);
    m_mode = cut(text, kModeLength);
}

void ShellValues::setVarsRoot(std::string_view text)
{
    std::lock_guard lock(m_textMutex);
    m_varsRoot = cut(text, kVarsRootLength);
}

void ShellValues::setAction(std::string_view text)
{
    std::lock_guard lock(m_textMutex);
    m_action = cut(text, kNoteLength);
}

void ShellValues::setReason(std::string_view text)
{
    std::lock_guard lock(m_textMutex);
    m_reason = cut(text, kNoteLength);
}

bool ShellPendingTable::add(std::int32_t id, ShellAckHandler handler)
{
    std::lock_guard lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.used)
            continue;
        entry.used = true;
        entry.id = id;
        entry.handler = std::move(handler);
        ++m_used;
        return true;
    }
    return false;
}

bool ShellPendingTable::acknowledge(std::int32_t id)
{
    ShellAckHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // With duplicate ids the lowest slot wins, which need not be the oldest request, since add
        // refills freed slots.
        auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [id](const Entry& e) { return e.used && e.id == id; });
        if (found == m_entries.end())
            return false;
        handler = std::move(found->handler);
        *found = Entry{};
        --m_used;
    }
    // Called outside the lock, so a handler may send or look at the table.
    if (handler)
        handler(1);
    return true;
}

std::size_t ShellPendingTable::used() const
{
    std::lock_guard lock(m_mutex);
    return m_used;
}

void ShellPendingTable::clear()
{
    std::lock_guard lock(m_mutex);
    // Handlers still pending are dropped without being called.
    m_entries.fill(Entry{});
    m_used = 0;
}

std::uint64_t ShellReplyWait::begin(std::int32_t id)
{
    // The first wait, for id 5, gets 0x100000005. The unsigned cast stops a negative id from
    // sign-extending over the wait count.
    const std::uint64_t ticket = (++m_waits << 32) | static_cast<std::uint32_t>(id);
    m_awaited = ticket;
    return ticket;
}

void ShellReplyWait::end()
{
    m_awaited = kNobody;
}

void ShellReplyWait::noteReply(std::int32_t id)
{
    // Loaded once, so the word compared is the word stored even if the sender begins another wait
    // meanwhile.
    const std::uint64_t awaited = m_awaited.load();   // nobody waits for id -1
    // The idle word's low half equals -1 as unsigned, so without the first test a reply with id -1
    // would match it.
    if (id != -1 && static_cast<std::uint32_t>(awaited) == static_cast<std::uint32_t>(id))
        m_arrived = awaited;
}

ShellState::ShellState(int inputLines, int lampLines)
    : m_inputLines(clampLines(inputLines))
    , m_lampLines(clampLines(lampLines))
{
}
