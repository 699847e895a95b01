// The shell's side of the framing: splitting the game's byte stream into requests and reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// One request as the game frames it: "id/command?fields" between STX and ETX.
struct ShellRequest {
    std::int32_t id = -1;        // -1 when the request carried none
    std::string_view command;    // points into the text parsed
    std::string_view fields;     // "a=1&b=2", empty when none
};

/// Reads the text between STX and ETX; nothing when it has no command.
std::optional<ShellRequest> parseShellRequest(std::string_view body);

/// The value of the first field called name ("spend" finds "spend=50" in "a=1&spend=50"); a field
/// that is present with an empty value gives an empty view.
std::optional<std::string_view> shellRequestField(std::string_view fields, std::string_view name);

/// Cuts a received byte stream into message bodies. Bytes outside STX...ETX are skipped, and a
/// message that grows past the limit without its ETX is dropped up to the next STX.
class CShellRequestSplitter {
public:
    static constexpr std::size_t kMaxMessage = 2048;

    void feed(const char* data, std::size_t n);
    /// The next whole body (without STX and ETX); false when none is complete.
    bool next(std::string& body);
    std::size_t dropped() const { return m_dropped; }

private:
    std::string m_pending;     // bytes received after the last whole message
    std::size_t m_dropped = 0;
};
