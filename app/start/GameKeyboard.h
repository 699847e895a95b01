// The keyboard as the built-in responder reads it: copied from the input object once a frame
// into single words, so the link thread never reads the input object itself.
#pragma once

#include "shell/IShellKeyboard.h"

#include <atomic>
#include <cstdint>

class GameKeyboard : public IShellKeyboard {
public:
    /// The one keyboard the game hands its built-in responder.
    static GameKeyboard& get();

    /// Copies the input object's key state (main thread, before each frame).
    void update();
    /// The before-frame callback that calls update().
    static bool updateBeforeFrame();

    char lastKeyCharacter() const override { return m_key.load(); }
    std::uint32_t keyDownCount() const override { return m_downs.load(); }
    std::uint32_t keyUpCount() const override { return m_ups.load(); }

private:
    std::atomic<char> m_key{0};            // main thread writes, link thread reads
    std::atomic<std::uint32_t> m_downs{0};
    std::atomic<std::uint32_t> m_ups{0};
};
