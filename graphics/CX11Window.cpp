// Our own X11 window: made with a GLX-compatible visual, borderless through the window manager's
// hints, and pumped each frame so that its input reaches the engine's event receiver.
#include "graphics/CX11Window.h"

#include "log/ErrorLog.h"

#include <irrlicht/irrlicht.h>

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>

namespace {

// Runs one X11 window on a display connection of its own. Creation opens the connection, picks a
// GLX visual, makes a colormap and window for that visual, sets the window manager's properties
// and only then maps the window. Afterwards the pump drains the event queue, turning pointer and
// key events into engine events and a close request into closing the engine device, while exposure
// is only noted in a flag. An open connection is the state that the other methods test, so calls
// before creation or after destruction do nothing or return zeros.
constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask
                          | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

/// The visual the engine's context will choose: the first frame-buffer configuration for the
/// same attributes it asks for.
XVisualInfo* chooseVisual(Display* display, bool stencil, bool antiAlias)
{
    // Sizes are minimums in GLX, so a stencil value of 1 accepts any configuration with at least
    // one stencil bit, and 0 asks for none.
    const int attributes[] = {
        GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
        GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4, GLX_ALPHA_SIZE, 0,
        GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, GLX_STENCIL_SIZE, stencil ? 1 : 0,
        GLX_SAMPLE_BUFFERS, antiAlias ? 1 : 0, GLX_SAMPLES, antiAlias ? 2 : 0,
        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    XVisualInfo* visual = nullptr;
    if (configs && count > 0)
        visual = glXGetVisualFromFBConfig(display, configs[0]);
    // XFree releases only the array of configurations. The visual is a separate allocation that
    // passes to the caller, who must free it; it stays null when no configuration matched.
    if (configs)
        XFree(configs);
    return visual;
}

// Letters and digits map by their offset: XK_c is XK_a + 2 and gives KEY_KEY_A + 2, which is
// KEY_KEY_C. Both letter cases are tested because the key symbol already reflects Shift. A symbol
// outside the table gives KEY_KEY_CODES_COUNT, and pump still posts that event with its character.
irr::EKEY_CODE keyCodeOf(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z) return static_cast<irr::EKEY_CODE>(irr::KEY_KEY_A + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<irr::EKEY_CODE>(irr::KEY_KEY_A + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return static_cast<irr::EKEY_CODE>(irr::KEY_KEY_0 + (sym - XK_0));
    switch (sym) {
    case XK_Return: return irr::KEY_RETURN;
    case XK_Escape: return irr::KEY_ESCAPE;
    case XK_space: return irr::KEY_SPACE;
    case XK_BackSpace: return irr::KEY_BACK;
    case XK_Tab: return irr::KEY_TAB;
    case XK_Shift_L: case XK_Shift_R: return irr::KEY_SHIFT;
    case XK_Control_L: case XK_Control_R: return irr::KEY_CONTROL;
    case XK_Left: return irr::KEY_LEFT;
    case XK_Right: return irr::KEY_RIGHT;
    case XK_Up: return irr::KEY_UP;
    case XK_Down: return irr::KEY_DOWN;
    default: return irr::KEY_KEY_CODES_COUNT;
    }
}

} // namespace

CX11Window::~CX11Window() { destroy(); }

// The static probe is opened on the first call that finds DISPLAY set, and its result holds for
// the rest of the process, even if DISPLAY changes later.
bool CX11Window::isDisplayAvailable()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    // The probe's connection stays open: closing the last client makes an X server reset, and
    // a window opened during the reset would fail.
    static Display* probe = XOpenDisplay(nullptr);
    return probe != nullptr;
}

bool CX11Window::create(const IntRect& rect, bool borderless, bool stencil, bool antiAlias)
{
    // Starting from the empty state lets create be called again without leaking the earlier
    // window. The later failure paths call destroy as well, so a false return leaves no connection
    // open.
    destroy();
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) {
        logError("GEng", "Cannot open the X display");
        return false;
    }
    XVisualInfo* visual = chooseVisual(m_display, stencil, antiAlias);
    if (visual == nullptr) {
        logError("GEng", "No OpenGL visual on the X display");
        destroy();
        return false;
    }
    const Window root = RootWindow(m_display, visual->screen);
    // A window whose visual differs from its parent's needs a colormap made for that visual.
    // Without it, or without the explicit border pixel below, X can refuse the window with a
    // BadMatch error.
    m_colormap = XCreateColormap(m_display, root, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = m_colormap;
    attributes.background_pixel = BlackPixel(m_display, visual->screen);
    attributes.border_pixel = 0;
    attributes.event_mask = kEventMask;
    // X rejects a window of zero width or height, so an empty rectangle still gives a window of 1
    // x 1.
    const int width = rect.width() > 0 ? rect.width() : 1, height = rect.height() > 0 ? rect.height() : 1;
    m_window = XCreateWindow(m_display, root, rect.left, rect.top, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             visual->depth, InputOutput, visual->visual,
                             CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XFree(visual);
    if (m_window == 0) {
        logError("GEng", "Cannot create the window");
        destroy();
        return false;
    }
    nameWindow();
    // Registering this protocol makes the window manager send a ClientMessage when the user closes
    // the window, which pump recognises by the stored atom. Otherwise the manager may simply cut
    // the connection.
    Atom deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    m_deleteAtom = deleteAtom;
    XSetWMProtocols(m_display, m_window, &deleteAtom, 1);
    // Keep the requested position: the window manager otherwise places it where it likes.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PSize;
    hints.x = rect.left;
    hints.y = rect.top;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(m_display, m_window, &hints);
    // Like the name and size hints, this has to be set before mapping, because window managers
    // read these properties when the window is mapped.
    if (borderless)
        makeBorderless();
    XMapWindow(m_display, m_window);
    XMoveWindow(m_display, m_window, rect.left, rect.top);
    // Waits until the server has handled every request so far, so that the window id is already
    // valid for another connection that uses it.
    XSync(m_display, False);
    return true;
}

void CX11Window::nameWindow()
{
    // Window managers, task bars and their rules find the game by this title and class.
    XStoreName(m_display, m_window, kWindowName);
    const Atom utf8Name = XInternAtom(m_display, "_NET_WM_NAME", False);
    XChangeProperty(m_display, m_window, utf8Name, XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kWindowName), static_cast<int>(std::strlen(kWindowName)));
    // XClassHint takes non-const pointers, hence the writable arrays. They may be local because
    // the call copies the strings into a window property.
    char instanceName[] = "torbelle";
    char className[] = "Torbelle";
    XClassHint classHint{instanceName, className};
    XSetClassHint(m_display, m_window, &classHint);
}

void CX11Window::makeBorderless()
{
    // The Motif hints every common window manager honours: no decorations.
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } motif{2, 0, 0, 0, 0};
    // Xlib reads format 32 data as an array of long, even where long has 64 bits. Every field must
    // therefore stay long-sized, and the count is five fields, not bytes.
    const Atom property = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(m_display, m_window, property, property, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
}

// The window and colormap go before the connection they belong to. Clearing the handles makes a
// second call harmless, as when the destructor follows an explicit destroy.
void CX11Window::destroy()
{
    if (m_display == nullptr)
        return;
    if (m_window)
        XDestroyWindow(m_display, m_window);
    if (m_colormap)
        XFreeColormap(m_display, m_colormap);
    XCloseDisplay(m_display);
    m_display = nullptr;
    m_window = 0;
    m_colormap = 0;
}

void CX11Window::pump(irr::IrrlichtDevice* device)
{
    if (m_display == nullptr)
        return;
    // XPending also sends buffered requests and never waits, so XNextEvent is called only when an
    // event is there and the frame is not held up.
    while (XPending(m_display) > 0) {
        XEvent x;
        XNextEvent(m_display, &x);
        irr::SEvent e{};
        switch (x.type) {
        case MotionNotify:
        case ButtonPress:
        case ButtonRelease: {
            const int px = x.type == MotionNotify ? x.xmotion.x : x.xbutton.x;
            const int py = x.type == MotionNotify ? x.xmotion.y : x.xbutton.y;
            e.EventType = irr::EET_MOUSE_INPUT_EVENT;
            // The fraction is cut off: pixel 101 at a scale of 1.5 gives 151.
            e.MouseInput.X = static_cast<irr::s32>(px * m_pointerScaleX);
            e.MouseInput.Y = static_cast<irr::s32>(py * m_pointerScaleY);
            // Buttons other than left and right, such as the wheel's, reach the last branch, whose
            // break leaves the switch before anything is posted.
            if (x.type == MotionNotify)
                e.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
            else if (x.xbutton.button == Button1)
                e.MouseInput.Event = x.type == ButtonPress ? irr::EMIE_LMOUSE_PRESSED_DOWN : irr::EMIE_LMOUSE_LEFT_UP;
            else if (x.xbutton.button == Button3)
                e.MouseInput.Event = x.type == ButtonPress ? irr::EMIE_RMOUSE_PRESSED_DOWN : irr::EMIE_RMOUSE_LEFT_UP;
            else
                break;
            if (device)
                device->postEventFromUser(e);
            break;
        }
        case KeyPress:
        case KeyRelease: {
            char text[8] = {};
            KeySym sym = 0;
            XLookupString(&x.xkey, text, sizeof text, &sym, nullptr);
            e.EventType = irr::EET_KEY_INPUT_EVENT;
            // The cast keeps characters above 127 positive, so 233 does not become -23. A key
            // without text leaves the zeroed buffer's 0.
            e.KeyInput.Char = static_cast<unsigned char>(text[0]);
            e.KeyInput.Key = keyCodeOf(sym);
            e.KeyInput.PressedDown = x.type == KeyPress;
            // X reports the modifiers as they were just before the event, so pressing Shift itself
            // arrives with Shift still false.
            e.KeyInput.Shift = (x.xkey.state & ShiftMask) != 0;
            e.KeyInput.Control = (x.xkey.state & ControlMask) != 0;
            if (device)
                device->postEventFromUser(e);
            break;
        }
        case Expose:
            m_exposed = true;   // part of the window lost its picture
            break;
        case ClientMessage:
            if (static_cast<unsigned long>(x.xclient.data.l[0]) == m_deleteAtom && device)
                device->closeDevice();
            break;
        default:
            break;
        }
    }
}

void CX11Window::discardPendingInput(int budget)
{
    if (m_display == nullptr)
        return;
    XEvent x;
    // The budget is tested first, so no event is taken off the queue once it is spent. With a
    // budget of 10, 4 pointer events and 9 key events, all 4 and then 6 are dropped, leaving 3
    // keys. Expose and close messages stay queued for pump.
    while (budget > 0 && XCheckWindowEvent(m_display, m_window, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, &x))
        --budget;
    while (budget > 0 && XCheckWindowEvent(m_display, m_window, KeyPressMask | KeyReleaseMask, &x))
        --budget;
}

void CX11Window::setCaption(const std::string& caption)
{
    if (m_display)
        XStoreName(m_display, m_window, caption.c_str());
}

// The request is only buffered here and goes out with the next flush, for instance the XPending in
// pump.
void CX11Window::moveTo(int x, int y)
{
    if (m_display)
        XMoveWindow(m_display, m_window, x, y);
}

void CX11Window::show()
{
    if (m_display) {
        XMapRaised(m_display, m_window);
        XFlush(m_display);
    }
}

IntRect CX11Window::outerRect() const
{
    if (m_display == nullptr)
        return {};
    XWindowAttributes a{};
    XGetWindowAttributes(m_display, m_window, &a);
    int x = 0, y = 0;
    Window child = 0;
    // The window's own x and y are relative to its parent, which may be the manager's frame, so
    // the origin is translated to the root window. That origin lies inside the border, hence the
    // border width is taken off below.
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x - a.border_width, y - a.border_width, x + a.width + a.border_width, y + a.height + a.border_width};
}

int CX11Window::screenWidth() const { return m_display ? DisplayWidth(m_display, DefaultScreen(m_display)) : 0; }
int CX11Window::screenHeight() const { return m_display ? DisplayHeight(m_display, DefaultScreen(m_display)) : 0; }
