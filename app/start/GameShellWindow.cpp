// Latching the shell's window requests and applying them between frames.
#include "app/start/GameShellWindow.h"

#include "app/start/CX11WindowSystem.h"
#include "graphics/GEng.h"

GameShellWindow& GameShellWindow::get()
{
    static GameShellWindow window;
    return window;
}

void GameShellWindow::attach(CX11WindowSystem* windows, long window)
{
    m_windows = windows;
    m_window = window;
}

void GameShellWindow::showWindow(bool visible)
{
    m_show.store(visible ? kShow : kHide);
}

void GameShellWindow::resetCursor(bool visible)
{
    m_cursor.store(visible ? kShow : kHide);
}

void GameShellWindow::apply()
{
    // The exchange takes and clears the request in one step, so one stored meanwhile waits for the
    // next call instead of being lost. Several between two calls collapse to the last. With no
    // window system attached, the request is taken and dropped.
    if (const int show = m_show.exchange(kNone); show != kNone && m_windows)
        m_windows->showWindow(m_window, show == kShow);
    if (const int cursor = m_cursor.exchange(kNone); cursor != kNone) {
        // A show request also passes through hidden, so both kinds start from the same state.
        setCursorShown(false);
        if (cursor == kShow)
            setCursorShown(true);
    }
}

bool GameShellWindow::applyBeforeFrame()
{
    get().apply();
    return true;
}
