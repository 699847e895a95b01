// The window checks the instance registration needs; the window layer supplies the real one.
#pragma once

/// A window handle as the registration records it (decimal text, "%ld").
using WindowHandle = long;

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    /// True while the window of a running program exists on this display.
    virtual bool windowExists(WindowHandle window) = 0;
    /// Moves the window's top left corner to the screen's (0, 0), keeping its size.
    virtual void moveWindowToOrigin(WindowHandle window) = 0;
    /// Gives the window the keyboard focus (and brings it forward).
    virtual void focusWindow(WindowHandle window) = 0;
};
