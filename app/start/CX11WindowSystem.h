// The window system of the instance registration, the shell's show requests and the window's
// placement, over its own connection to the X display.
#pragma once

#include "app/start/WindowPlacement.h"
#include "settings/IWindowSystem.h"

#include <string>
#include <vector>

struct _XDisplay;

class CX11WindowSystem : public IWindowSystem {
public:
    /// Opens the display named by DISPLAY; without one, every question is answered "cannot tell".
    CX11WindowSystem();
    ~CX11WindowSystem() override;
    CX11WindowSystem(const CX11WindowSystem&) = delete;
    CX11WindowSystem& operator=(const CX11WindowSystem&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    bool windowExists(WindowHandle window) override;
    void moveWindowToOrigin(WindowHandle window) override;
    void focusWindow(WindowHandle window) override;
    /// True when a display is open and process pid was started on this same display.
    bool canSeeWindowsOf(pid_t pid) override;

    void moveWindow(WindowHandle window, int x, int y);
    void showWindow(WindowHandle window, bool visible);
    /// The monitors RandR reports; the whole screen as one monitor when RandR has none.
    std::vector<MonitorRect> monitors();
    int screenWidth() const;
    int screenHeight() const;

private:
    _XDisplay* m_display = nullptr;
    std::string m_displayName;
};

/// The display a DISPLAY value names, without its screen number: ":1.0" and ":1" are one display.
std::string displayWithoutScreen(const std::string& name);
