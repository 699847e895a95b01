// The window checks the instance registration needs; the window layer supplies the real one.
#pragma once

#include <sys/types.h>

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
    /// False when this window system cannot see the windows of process pid: no display is open,
    /// or that process shows its windows on another display. A missing window then proves
    /// nothing, and the registration never ends that process.
    virtual bool canSeeWindowsOf(pid_t pid) { (void)pid; return true; }
};
