// The input object: the engine's mouse and key events as the fields the game reads.
#include "graphics/CInputs.h"

#include "engine/CClock.h"
#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"

// Turns engine mouse and key events into plain fields that the game polls. OnEvent writes them as
// events arrive, and the edge flags stay set until ClearEdges, so that call belongs after the
// frame's readers are done. The press and release counts outlive it and still show a click whose
// flags have gone. Flush starts over from a fresh object and keeps only the settings.
CInputs& CInputs::get()
{
    static CInputs inputs;
    return inputs;
}

void CInputs::buttonDown(Button& button, int x, int y)
{
    button.pressed = true;
    button.held = true;
    // This is the pointer as of the last move event, while downX and downY take the position
    // carried by the press itself; the two can differ.
    button.pressX = m_pointerX;
    button.pressY = m_pointerY;
    button.downX = x;
    button.downY = y;
    button.released = false;
    ++button.presses;
    button.timeMs = static_cast<std::int32_t>(CClock::tickCountMs());
}

void CInputs::buttonUp(Button& button)
{
    button.released = true;
    ++button.releases;
    // With any other platform number, held and the down position outlast the release, and pressed
    // stays until ClearEdges.
    if (m_platformNumber == 0) {
        button.held = false;
        button.pressed = false;
        button.downX = 0;
        button.downY = 0;
    }
    // Turns the press tick into a negative duration: pressed at 5000 and released at 5250 leaves
    // -250.
    button.timeMs = button.timeMs - static_cast<std::int32_t>(CClock::tickCountMs());
}

bool CInputs::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        const auto& m = event.MouseInput;
        switch (m.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN: buttonDown(m_left, m.X, m.Y); return true;
        case irr::EMIE_RMOUSE_PRESSED_DOWN: buttonDown(m_right, m.X, m.Y); return true;
        case irr::EMIE_LMOUSE_LEFT_UP: buttonUp(m_left); return true;
        case irr::EMIE_RMOUSE_LEFT_UP: buttonUp(m_right); return true;
        case irr::EMIE_MOUSE_MOVED:
            m_pointerX = m.X;
            m_pointerY = m.Y;
            m_moved = true;
            return true;
        default: return false;
        }
    }
    if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
        const auto& k = event.KeyInput;
        // Runs for presses and releases alike, and keeps only the low byte of the character.
        m_key = static_cast<std::uint8_t>(k.Char);
        if (k.PressedDown) {
            m_keyDown = true;
            m_keyUp = false;
            // Modifiers are sampled on presses only, so they hold the state of the last key press.
            m_shift = k.Shift;
            m_control = k.Control;
            ++m_keyDowns;
        } else {
            m_keyUp = true;
            m_keyDown = false;
            ++m_keyUps;
        }
        return true;
    }
    return false;
}

void CInputs::Flush()
{
    // The assignment below resets the whole object, counts included, so the values that do not
    // come from events are carried across it.
    const std::int32_t originX = m_windowOriginX, originY = m_windowOriginY;
    const float scaleX = m_scaleX, scaleY = m_scaleY;
    const int platform = m_platformNumber;
    *this = CInputs();
    m_windowOriginX = originX;
    m_windowOriginY = originY;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_platformNumber = platform;
    if (CX11Window* window = CVideoDevice::get().getWindow())
        window->discardPendingInput(2048);
}

void CInputs::ClearEdges()
{
    m_moved = false;
    m_left.pressed = false;
    m_left.released = false;
    m_right.pressed = false;
    m_right.released = false;
    m_keyDown = false;
    m_keyUp = false;
}
