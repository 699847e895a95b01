// Framing of the shell link and the receive buffer's completion rules.
#include "shell/ShellFraming.h"

#include <cstring>
#include <limits>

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
    m_complete = false;
    m_inMessage = false;
}

void CShellReceiveBuffer::dropForOverflow()
{
    clear();
    m_skipToStx = true;
}

char* CShellReceiveBuffer::readPosition()
{
    if (m_count >= kCapacity && !m_complete)
        dropForOverflow();
    return m_data + m_count;
}

std::size_t CShellReceiveBuffer::room()
{
    readPosition();
    return kCapacity - m_count;
}

void CShellReceiveBuffer::noteRead(std::size_t n)
{
    if (n == 0)
        return;
    char* fresh = m_data + m_count;
    if (m_skipToStx) {
        const void* stx = std::memchr(fresh, kStx, n);
        if (!stx) {
            std::memset(fresh, 0, n);
            return;
        }
        const std::size_t skipped = static_cast<const char*>(stx) - fresh;
        std::memmove(fresh, fresh + skipped, n - skipped);
        std::memset(fresh + n - skipped, 0, skipped);
        n -= skipped;
        m_skipToStx = false;
    }
    m_count += n;
    const bool endsWithEtx = fresh[n - 1] == kEtx;
    if (!m_inMessage) {
        // Stray bytes that do not open a message stay in front of the next one.
        if (fresh[0] == kStx) {
            if (endsWithEtx)
                m_complete = true;
            else
                m_inMessage = true;
        }
    } else if (endsWithEtx) {
        m_inMessage = false;
        m_complete = true;
    }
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
    m_count = static_cast<std::size_t>(length) < kCapacity ? static_cast<std::size_t>(length) : kCapacity;
    m_complete = true;
}

void CShellReceiveBuffer::placeRequest(std::string_view framed)
{
    const std::size_t n = framed.size() < kCapacity ? framed.size() : kCapacity;
    std::memcpy(m_data, framed.data(), n);
    m_data[n] = '\0';
    m_count = n;
}

std::size_t CShellReceiveBuffer::findEtx(std::size_t from) const
{
    for (std::size_t i = from; i < m_count; ++i)
        if (m_data[i] == kEtx)
            return i;
    return m_count;
}
