// The keyboard state the built-in responder reads to stand in for cabinet buttons.
#pragma once

#include <cstdint>

/// Read on the link thread; implementations return single words the input object keeps.
class IShellKeyboard {
public:
    virtual ~IShellKeyboard() = default;
    /// The character of the most recent key event.
    virtual char lastKeyCharacter() const = 0;
    /// Running counts of key-down and key-up events.
    virtual std::uint32_t keyDownCount() const = 0;
    virtual std::uint32_t keyUpCount() const = 0;
};
