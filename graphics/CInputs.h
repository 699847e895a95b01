// The input object: mouse, touch and keyboard state written from the engine's events.
#pragma once

#include <irrlicht/IEventReceiver.h>

#include <cstdint>

/// What the shell's built-in responder reads of the keyboard.
struct KeyboardState {
    std::uint8_t key = 0;        // last key character
    std::int32_t keyDowns = 0;
    std::int32_t keyUps = 0;
};

class CInputs : public irr::IEventReceiver {
public:
    /// The one process-wide input object.
    static CInputs& get();

    /// The engine's event entry: mouse and key events fill the fields below.
    bool OnEvent(const irr::SEvent& event) override;
    /// Clears every field but scale and origin, then drops pending pointer and key input.
    void Flush();
    /// Clears the frame's edges: moved, pressed, released, key down and key up.
    void ClearEdges();
    KeyboardState keyboard() const { return {m_key, m_keyDowns, m_keyUps}; }

    /// Platform number of the attached platform (0: none); a release then also clears held.
    void setPlatformNumber(int number) { m_platformNumber = number; }

    struct Button {
        bool pressed = false;
        std::int32_t downX = 0, downY = 0;
        bool held = false;
        std::int32_t pressX = 0, pressY = 0;
        std::int32_t presses = 0;
        bool released = false;
        std::int32_t releases = 0;
        std::int32_t timeMs = 0;   // tick at the press; at the release press tick minus release tick
    };

    // Fields written by event handling (main thread) and read by the game.
    bool m_moved = false;
    std::int32_t m_pointerX = 0, m_pointerY = 0;
    Button m_left;
    Button m_right;
    std::uint8_t m_key = 0;
    bool m_keyDown = false;
    std::int32_t m_keyDowns = 0;
    bool m_keyUp = false;
    std::int32_t m_keyUps = 0;
    bool m_shift = false, m_control = false;
    std::int32_t m_windowOriginX = 0, m_windowOriginY = 0;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;

private:
    void buttonDown(Button& button, int x, int y);
    void buttonUp(Button& button);

    int m_platformNumber = 0;
};
