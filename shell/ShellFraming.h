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
/// Owned by the link thread (or by a test or fuzzer driving it alone).
class CShellReceiveBuffer {
public:
    static constexpr std::size_t kCapacity = 2048;

    CShellReceiveBuffer();

    /// Where the next read goes and how much fits. A buffer filled without a complete message is
    /// dropped first, and bytes are then skipped up to the next STX.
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

    bool isComplete() const { return m_complete; }
    bool isInMessage() const { return m_inMessage; }
    std::size_t count() const { return m_count; }
    char* data() { return m_data; }

    /// Hands each whole message from the start to handle(message, length), stopping at the end of
    /// the bytes held or at a piece that does not begin with STX; then clears the buffer.
    template <typename Handler>
    void walk(Handler&& handle)
    {
        m_data[m_count] = '\0';
        std::size_t pos = 0;
        while (pos < m_count && m_data[pos] == kStx) {
            const std::size_t end = findEtx(pos + 1);
            if (end == m_count)
                break;
            handle(static_cast<const char*>(m_data + pos), end - pos + 1);
            pos = end + 1;
        }
        clear();
    }

    /// Zeros, a leading ETX, count 0, no message in progress.
    void clear();

private:
    std::size_t findEtx(std::size_t from) const;
    void dropForOverflow();

    char m_data[kCapacity + 1];   // one more for the NUL put after the bytes held
    std::size_t m_count = 0;
    bool m_complete = false;
    bool m_inMessage = false;
    bool m_skipToStx = false;     // after an overflow, until the next STX arrives
};
