// Framing of the shell link and the receive buffer's completion rules.
#include "shell/ShellFraming.h"

#include <cstring>
#include <limits>

// Requests leave as one STX...ETX frame, while incoming bytes collect in a fixed buffer until a
// frame closes. The caller reads at readPosition(), at most room() bytes, then reports the count
// to noteRead(), which tracks an open message across reads. Once isComplete() holds, walk() hands
// out the frames and keepFrom() moves an unfinished tail to the start. The responder path skips
// that scan: noteResponderResult() marks the buffer complete from the length alone.
std::string frameRequest(std::int32_t id, std::string_view text)
{
    std::string framed;
    framed.reserve(text.size() + 16);
    framed += kStx;
    framed += std::to_string(id);
    framed += '/';
    framed += text;
    framed += kEtx;
    return framed;
}

bool parseInt32(std::string_view text, std::int32_t& value, std::size_t* used)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                 text[pos] == '\r' || text[pos] == '\v' || text[pos] == '\f'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    const std::size_t digitsStart = pos;
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Growth stops once the magnitude passes 2147483648, so no run of digits can overflow 64
        // bits; the remaining digits are still consumed and counted in used.
        if (magnitude <= std::numeric_limits<std::int32_t>::max() + 1LL)
            magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > std::numeric_limits<std::int32_t>::max() + 1LL)
            tooLarge = true;
        ++pos;
    }
    if (used)
        *used = pos;
    if (pos == digitsStart)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // The sign is applied first, so "-2147483648" passes and "2147483648" fails; value stays
    // untouched on failure.
    if (tooLarge || signedValue > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

CShellReceiveBuffer::CShellReceiveBuffer()
{
    std::memset(m_data, kEtx, sizeof m_data);
}

void CShellReceiveBuffer::clear()
{
    std::memset(m_data, 0, sizeof m_data);
    m_data[0] = kEtx;
    m_count = 0;
    m_messageStart = 0;
    m_complete = false;
    m_inMessage = false;
}

char* CShellReceiveBuffer::readPosition()
{
    // Full without a whole message: the buffer holds one unfinished message and nothing else.
    if (m_count >= kCapacity && !m_complete)
        clear();
    return m_data + m_count;
}

std::size_t CShellReceiveBuffer::room()
{
    // Called for its side effect: a full, unfinished buffer is cleared first, so the room is 0
    // only while a whole message is held.
    readPosition();
    return kCapacity - m_count;
}

void CShellReceiveBuffer::noteRead(std::size_t n)
{
    const std::size_t end = m_count + n;
    // Only the new bytes are scanned; m_inMessage carries over, so an ETX here can close an STX
    // from an earlier read.
    for (std::size_t i = m_count; i < end; ++i) {
        if (m_data[i] == kStx) {
            m_messageStart = i;
            m_inMessage = true;
        } else if (m_data[i] == kEtx && m_inMessage) {
            m_inMessage = false;
            m_complete = true;
        }
    }
    m_count = end;
    // Until a whole message is held, only an unfinished one is worth its room.
    if (!m_complete)
        keepFrom(m_inMessage ? m_messageStart : m_count);
}

void CShellReceiveBuffer::acceptRead(const char* data, std::size_t n)
{
    char* target = readPosition();
    const std::size_t taken = n < room() ? n : room();
    std::memcpy(target, data, taken);
    noteRead(taken);
}

void CShellReceiveBuffer::noteResponderResult(int length)
{
    if (length <= 0) {
        m_count = 0;
        return;
    }
    // Capped at 2048 so that walk()'s closing NUL still fits in the array.
    m_count = static_cast<std::size_t>(length) < kCapacity ? static_cast<std::size_t>(length) : kCapacity;
    m_inMessage = false;
    m_complete = true;
}

void CShellReceiveBuffer::placeRequest(std::string_view framed)
{
    const std::size_t n = framed.size() < kCapacity ? framed.size() : kCapacity;
    std::memcpy(m_data, framed.data(), n);
    m_data[n] = '\0';
    // m_complete stays unset, so the request is not walked as an incoming message.
    m_count = n;
}

std::size_t CShellReceiveBuffer::find(char byte, std::size_t from) const
{
    const void* found = from < m_count ? std::memchr(m_data + from, byte, m_count - from) : nullptr;
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_data) : m_count;
}

std::size_t CShellReceiveBuffer::findFrameByte(std::size_t from) const
{
    for (std::size_t i = from; i < m_count; ++i)
        if (m_data[i] == kStx || m_data[i] == kEtx)
            return i;
    return m_count;
}

void CShellReceiveBuffer::keepFrom(std::size_t pos)
{
    const std::size_t kept = pos < m_count ? m_count - pos : 0;
    if (kept == 0) {
        clear();
        return;
    }
    // The ranges may overlap, hence memmove. With CR LF STX "5/" held and pos 2, three bytes move
    // to the start.
    std::memmove(m_data, m_data + pos, kept);
    std::memset(m_data + kept, 0, sizeof m_data - kept);
    m_count = kept;
    // Callers pass the position of an STX whenever bytes remain, so the kept message begins at 0.
    m_messageStart = 0;
    m_inMessage = true;
    m_complete = false;
}
