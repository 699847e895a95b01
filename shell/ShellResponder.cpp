// The built-in responder's replies, wallet, free-play grant and keyboard buttons.
#include "shell/ShellResponder.h"

#include "shell/IShellKeyboard.h"
#include "shell/ShellFraming.h"

#include <cstring>

namespace {

// Keys "1" to "8" stand for input lines 8 to 15.
constexpr int kFirstKeyLine = 8;

// The view keeps the STX as its first character and stops before the ETX. Without an ETX it is
// empty, so none of the request tests match.
std::string_view requestText(const char* buffer, std::size_t capacity)
{
    const void* etx = std::memchr(buffer, kEtx, capacity);
    const std::size_t length = etx ? static_cast<const char*>(etx) - buffer : 0;
    return std::string_view(buffer, length);
}

// A missing marker gives 0; with several, the first one counts.
std::int32_t numberAfter(std::string_view text, std::string_view marker)
{
    const std::size_t at = text.find(marker);
    std::int32_t value = 0;
    if (at != std::string_view::npos)
        parseInt32(text.substr(at + marker.size()), value);
    return value;
}

// Skips the STX in front of the id. substr(1) would throw on an empty view, so this is called only
// after a text test has matched.
std::int32_t requestId(std::string_view request)
{
    std::int32_t id = 0;
    parseInt32(request.substr(1), id);
    return id;
}

// Spendable is derived here rather than stored: credit 2950 and bank 0 give
// "spendable=2950&credit=2950&bank=0".
std::string walletFields(std::int32_t credit, std::int32_t bank)
{
    return "spendable=" + std::to_string(credit + bank) + "&credit=" + std::to_string(credit) +
           "&bank=" + std::to_string(bank);
}

std::string framed(std::string body)
{
    return kStx + std::move(body) + kEtx;
}

} // namespace

ShellResponder::ShellResponder(ShellResponderSettings settings, const IShellKeyboard* keyboard)
    : m_settings(std::move(settings))
    , m_keyboard(keyboard)
{
    // Each text must fit the reply into the link's buffer together with the other fields.
    m_settings.profileFolder.resize(std::min<std::size_t>(m_settings.profileFolder.size(), 255));
    m_settings.userName.resize(std::min<std::size_t>(m_settings.userName.size(), 255));
    m_settings.password.resize(std::min<std::size_t>(m_settings.password.size(), 255));
}

int ShellResponder::respond(char* buffer, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    // An STX in the first byte is what marks a waiting request; otherwise the buffer is free for a
    // keyboard report.
    if (buffer[0] == kStx)
        return answerRequest(buffer, capacity);
    return simulateKeys(buffer, capacity);
}

int ShellResponder::place(char* buffer, std::size_t capacity, const std::string& message)
{
    // A message of exactly capacity bytes is refused too, because the closing zero needs one more
    // byte. The buffer is then left as it was.
    if (message.size() >= capacity)
        return 0;
    std::memcpy(buffer, message.data(), message.size());
    buffer[message.size()] = '\0';
    return static_cast<int>(message.size());
}

// Tests in a fixed order, each over the whole request up to its ETX.
int ShellResponder::answerRequest(char* buffer, std::size_t capacity)
{
    const std::string_view request = requestText(buffer, capacity);
    const auto has = [&request](std::string_view what) { return request.find(what) != std::string_view::npos; };

    if (has("1/ini?"))
        return place(buffer, capacity, initialisationReply());
    if (has("/newp?") && has("spend=")) {
        // The request is a view into the buffer, so its id and stake must be read before place
        // writes the reply over them.
        const std::int32_t id = requestId(request);
        m_lastPlayRequest = id;
        m_credit -= numberAfter(request, "spend=");
        // The reply carries the counter before it is raised, so the first play gets pId=0 and the
        // next pId=1.
        const std::string reply = framed(std::to_string(id) + "/newp?pId=" + std::to_string(m_playCounter) +
                                         "&" + walletFields(m_credit, m_bank));
        ++m_playCounter;
        return place(buffer, capacity, reply);
    }
    if (has("/newp?")) {
        // The request stands as its own reply.
        m_playCounter = numberAfter(request, "/newp?pId=");
        // The view leaves out the ETX, so one is added to make the returned length cover it.
        return static_cast<int>(request.size() + (request.size() < capacity ? 1 : 0));
    }
    if (has("/endp?")) {
        // The win is the shell's business; this wallet never pays it.
        const std::string reply = framed(std::to_string(requestId(request)) + "/endp?pId=" +
                                         std::to_string(m_playCounter) + "&" + walletFields(m_credit, m_bank));
        return place(buffer, capacity, reply);
    }
    // "/end" is also the start of "/endp?", so this test must come after that one, or the end of a
    // play would be answered as the end of the link.
    if (has("/end"))
        return place(buffer, capacity, framed("/end"));
    if (has("/freep")) {
        // The grant needs a credit of exactly 0; with any other credit the reply just reports the
        // wallet.
        if (m_credit == 0)
            m_credit = kFreePlayCredit;
        // With nothing before the slash the message handler reads id -1, so this updates the
        // wallet values without acknowledging a request.
        return place(buffer, capacity, framed("/wallet?" + walletFields(m_credit, m_bank)));
    }
    // "sops", "transfer" and anything else go unanswered.
    std::memset(buffer, 0, request.size() < capacity ? request.size() + 1 : capacity);
    // With the STX gone, a later call on the same buffer goes to the keys instead of meeting this
    // request again.
    buffer[0] = kEtx;
    return 0;
}

std::string ShellResponder::initialisationReply() const
{
    // When the link applies this, mId makes 1234 its next request id, and sap sets stakes 50 and
    // 100 with a prize of 7000 each. The folder is joined directly to "live", so any separator
    // must already be at its end.
    return framed("1/ini?mId=1234&currency=GBP&sap=50:7000|100:7000&split=20,10F,0&pot=514,34,0&" +
                  walletFields(m_credit, m_bank) + "&mode=live&varsRoot=" + m_settings.profileFolder +
                  "live&cursor=1&asounds=100&gsounds=100&crect=0,0,768,1360&username=" + m_settings.userName +
                  "&userpwd=" + m_settings.password + "&rtm=0&border=1&show=1&ipm=1");
}

// Keys "1" to "8" close and open input lines 8 to 15; a line held closed opens by itself after
// half a second. Every report carries the whole mask, so only the last one matters.
int ShellResponder::simulateKeys(char* buffer, std::size_t capacity)
{
    if (!m_keyboard)
        return 0;
    const std::uint32_t downs = m_keyboard->keyDownCount();
    const std::uint32_t ups = m_keyboard->keyUpCount();
    const char key = m_keyboard->lastKeyCharacter();
    // The first call only records the counts, so keys pressed before the responder started close
    // no line.
    if (!m_sawKeyboard) {
        m_sawKeyboard = true;
        m_previousDownCount = downs;
        m_previousUpCount = ups;
        return 0;
    }
    const std::uint32_t before = m_closedMask;
    if (key >= '1' && key <= '8') {
        const int line = key - '1' + kFirstKeyLine;
        const std::uint32_t bit = 1u << line;
        // A line that is already closed is left alone, so further key-downs do not restart its
        // half second.
        if (downs != m_previousDownCount && !(m_closedMask & bit)) {
            m_closedMask |= bit;
            m_keyTimers[line].start(kKeyPressSeconds);
        }
        if (ups != m_previousUpCount && (m_closedMask & bit))
            m_closedMask &= ~bit;
    }
    // The counts are stored for other keys as well; otherwise an earlier press of another key
    // would count as a press of the next digit.
    m_previousDownCount = downs;
    m_previousUpCount = ups;
    // A release is credited to the last key character only, so with two keys held the other line
    // may depend on its timer to open.
    for (int line = 0; line < 32; ++line) {
        const std::uint32_t bit = 1u << line;
        if ((m_closedMask & bit) && m_keyTimers[line].expired())
            m_closedMask &= ~bit;
    }
    if (m_closedMask == before)
        return 0;
    return place(buffer, capacity, framed("/ips?closed=" + std::to_string(static_cast<std::int32_t>(m_closedMask))));
}
