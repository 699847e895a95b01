// Per-frame reading of the cabinet's input lines.
#include "app/play/PlayInput.h"

#include "shell/ShellLink.h"

namespace {

bool inRange(int line)
{
    return line >= 0 && line < PlayInput::kLines;
}

} // namespace

void PlayInput::readFrame()
{
    // Must precede the loop, which overwrites m_held; a line reading 0, 1, 1 is pressed only in
    // the second frame.
    m_previousHeld = m_held;
    for (int line = 0; line < kLines; ++line) {
        const auto i = static_cast<std::size_t>(line);
        m_held[i] = m_shell.inputLine(line);
        m_pressed[i] = m_held[i] && !m_previousHeld[i];
    }
}

void PlayInput::discardPending()
{
    readFrame();
    // m_held stays, so a line still down needs an open reading before it can press again.
    m_pressed = {};
}

bool PlayInput::pressed(int line) const
{
    return inRange(line) && m_pressed[static_cast<std::size_t>(line)];
}

bool PlayInput::held(int line) const
{
    return inRange(line) && m_held[static_cast<std::size_t>(line)];
}

void PlayInput::inject(int line)
{
    if (inRange(line))
        m_pressed[static_cast<std::size_t>(line)] = true;
}

void PlayInput::ignoreFrame()
{
    m_pressed = {};
}
