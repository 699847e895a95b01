// The game window as the shell link sees it: shown or hidden, and the mouse cursor's show count.
#pragma once

/// Called on the link thread while a message is handled: implementations latch the request and
/// apply it on the main thread, which owns the window.
class IShellWindow {
public:
    virtual ~IShellWindow() = default;
    /// Shows the window (true) or hides it (false).
    virtual void showWindow(bool visible) = 0;
    /// Lowers the cursor show count until it is negative, then raises it once when visible is true.
    virtual void resetCursor(bool visible) = 0;
};
