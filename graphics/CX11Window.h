// Our own X11 window for the engine: borderless, placed by us, its input turned into engine events.
#pragma once

#include "graphics/GraphicsTypes.h"

#include <string>

namespace irr { class IrrlichtDevice; }
struct _XDisplay;

class CX11Window {
public:
    /// The window's title and its class for the window manager (the instance name is "torbelle").
    static constexpr const char* kWindowName = "Torbelle";

    ~CX11Window();

    /// True when an X display can be opened (DISPLAY set and reachable).
    static bool isDisplayAvailable();

    /// Opens the display and makes the window with a visual the engine's OpenGL context accepts.
    bool create(const IntRect& rect, bool borderless, bool stencil, bool antiAlias);
    void destroy();
    /// The X window id, for the engine's creation parameters.
    unsigned long getWindowId() const { return m_window; }

    /// Hands pending X events to the engine as its own events; a close request closes the
    /// engine device. Pointer positions are mapped by the logical scale (desk mode).
    void pump(irr::IrrlichtDevice* device);
    /// True once after the window showed again a part it had lost (it must be presented whole).
    bool takeExposed()
    {
        const bool exposed = m_exposed;
        m_exposed = false;
        return exposed;
    }
    /// Drops at most budget pending pointer events, then the rest of the budget of key events.
    void discardPendingInput(int budget);

    void setCaption(const std::string& caption);
    void moveTo(int x, int y);
    void show();
    /// The window's outer rectangle on the screen.
    IntRect outerRect() const;
    int screenWidth() const;
    int screenHeight() const;

    /// Window pixels to logical pixels (1 unless in desk mode).
    void setPointerScale(float x, float y) { m_pointerScaleX = x; m_pointerScaleY = y; }

private:
    void nameWindow();
    void makeBorderless();

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_colormap = 0;
    unsigned long m_deleteAtom = 0;
    float m_pointerScaleX = 1.0f, m_pointerScaleY = 1.0f;
    bool m_exposed = false;
};
