// Handling of one message from the shell: its id and acknowledgement, command and fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class ShellState;

/// What handling a message found, for the link and for tests.
struct ShellMessageResult {
    std::int32_t id = -1;            // the reply id it carried, -1 for none
    std::string_view command;        // points into the message
    int fields = 0;                  // fields read
    bool abandoned = false;          // more than 256 fields: the last reply id was left alone
};

/// The most fields one message may carry.
inline constexpr int kMaxShellFields = 256;

/// Handles the message at `message`, from its STX to its ETX (length counts both), against
/// the state: acknowledges the pending request it answers, applies its fields, acts on "term"
/// and "fail" and sets the last reply id.
ShellMessageResult handleShellMessage(ShellState& state, const char* message, std::size_t length);

/// The field walk alone over the text after the command (up to, not including, the ETX).
/// Returns the number of fields read, or -1 when there were more than 256.
int applyShellFields(ShellState& state, std::string_view fields);
