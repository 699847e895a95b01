// Framing of the shell link: STX/ETX around each message, and the link's receive buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;

/// STX, the id in decimal, "/", the text, ETX.
std::string frameRequest(std::int32_t id, std::string_view text);

/// Reads a signed 32-bit decimal as "%d" would: leading spaces, a sign, digits. Nothing when there
/// are no digits or the number does not fit in 32 bits. `used` receives the characters taken.
bool parseInt32(std::string_view text, std::int32_t& value, std::size_t* used = nullptr);

/// The 2048 bytes the link reads into, with the rules that decide when whole messages are held.
/// Bytes outside STX...ETX (a CR LF after each frame, stray text) are skipped up to the next STX,
/// and a message that opens again before its ETX is given up for the later one. Only a single
/// message that by itself fills the buffer without its ETX is dropped.
/// Owned by the link thread (or by a test or fuzzer driving it alone).
class CShellReceiveBuffer {
public:
    static constexpr std::size_t kCapacity = 2048;

    CShellReceiveBuffer();

    /// Where the next read goes and how much fits. A buffer filled by one unfinished message is
    /// dropped first; the rest of that message is then skipped up to the next STX.
    char* readPosition();
    std::size_t room();
    /// Applies the completion rules to the n bytes just read at readPosition().
    void noteRead(std::size_t n);
    /// Appends bytes as one read would (copies at most the room left); for tests and fuzzing.
    void acceptRead(const char* data, std::size_t n);

    /// The responder transport: the responder wrote a message of this length at the start.
    void noteResponderResult(int length);
    /// The responder transport: a request copied to the start, for the responder's next call.
    void placeRequest(std::string_view framed);

    /// At least one whole message is held.
    bool isComplete() const { return m_complete; }
    /// A message has begun and not yet ended.
    bool isInMessage() const { return m_inMessage; }
    std::size_t count() const { return m_count; }
    char* data() { return m_data; }

    /// Hands each whole message to handle(message, length), in order, skipping the bytes
    /// between them; then keeps only an unfinished last message, moved to the start.
    template <typename Handler>
    void walk(Handler&& handle)
    {
        m_data[m_count] = '\0';
        std::size_t pos = 0;
        for (;;) {
            const std::size_t start = find(kStx, pos);
            if (start == m_count) {
                pos = m_count;   // only bytes outside a message are left
                break;
            }
            const std::size_t end = findFrameByte(start + 1);
            if (end == m_count) {
                pos = start;     // the unfinished last message stays
                break;
            }
            if (m_data[end] == kStx) {
                pos = end;       // opened again before its ETX: this one never ends
                continue;
            }
            handle(static_cast<const char*>(m_data + start), end - start + 1);
            pos = end + 1;
        }
        keepFrom(pos);
    }

    /// Zeros, a leading ETX, count 0, no message in progress.
    void clear();

private:
    std::size_t find(char byte, std::size_t from) const;
    /// The first STX or ETX from `from`, or the count.
    std::size_t findFrameByte(std::size_t from) const;
    /// Keeps the bytes from pos on (an unfinished message, or nothing) at the start.
    void keepFrom(std::size_t pos);

    char m_data[kCapacity + 1];   // one more for the NUL put after the bytes held
    std::size_t m_count = 0;
    std::size_t m_messageStart = 0;   // where the unfinished message begins, while m_inMessage
    bool m_complete = false;
    bool m_inMessage = false;
};
