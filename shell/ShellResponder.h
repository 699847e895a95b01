// The built-in responder: a local wallet that answers the game's requests when no shell is there.
#pragma once

#include "engine/DeadlineTimer.h"
#include "shell/ShellResponderSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class IShellKeyboard;

/// Runs on the link thread, called every link cycle with the receive buffer.
class ShellResponder {
public:
    static constexpr std::int32_t kFreePlayCredit = 3000;
    static constexpr float kKeyPressSeconds = 0.5f;

    explicit ShellResponder(ShellResponderSettings settings = ShellResponderSettings::fromEnvironment(),
                            const IShellKeyboard* keyboard = nullptr);

    /// Replaces a request at the start of the buffer with its reply, or writes an input report
    /// from the keyboard; returns the length of the message left there up to its ETX, or 0.
    int respond(char* buffer, std::size_t capacity);

    std::int32_t getCredit() const { return m_credit; }
    std::int32_t getBank() const { return m_bank; }
    std::uint32_t getClosedMask() const { return m_closedMask; }

private:
    int answerRequest(char* buffer, std::size_t capacity);
    int simulateKeys(char* buffer, std::size_t capacity);
    std::string initialisationReply() const;
    static int place(char* buffer, std::size_t capacity, const std::string& message);

    ShellResponderSettings m_settings;
    const IShellKeyboard* m_keyboard;
    std::int32_t m_credit = 0;
    std::int32_t m_bank = 0;
    std::int32_t m_playCounter = 0;
    std::int32_t m_lastPlayRequest = 0;
    std::uint32_t m_closedMask = 0;
    std::array<DeadlineTimer, 32> m_keyTimers;
    bool m_sawKeyboard = false;
    std::uint32_t m_previousDownCount = 0;
    std::uint32_t m_previousUpCount = 0;
};
