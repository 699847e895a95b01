// The game window as the shell link sees it: the shell's show and cursor requests arrive on
// the link thread, are latched here and applied on the main thread before the next frame.
#pragma once

#include "shell/IShellWindow.h"

#include <atomic>

class CX11WindowSystem;

class GameShellWindow : public IShellWindow {
public:
    /// The one window the game hands its shell link.
    static GameShellWindow& get();

    /// The window system that shows and hides the game's window (main thread; null detaches).
    void attach(CX11WindowSystem* windows, long window);
    /// Applies the latched requests (main thread).
    void apply();
    /// The before-frame callback that calls apply().
    static bool applyBeforeFrame();

    void showWindow(bool visible) override;
    void resetCursor(bool visible) override;

private:
    enum Request : int { kNone = 0, kHide = 1, kShow = 2 };

    std::atomic<int> m_show{kNone};      // link thread writes, main thread takes
    std::atomic<int> m_cursor{kNone};
    CX11WindowSystem* m_windows = nullptr;
    long m_window = 0;
};
