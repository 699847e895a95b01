// Window questions and requests over Xlib and RandR.
#include "app/start/CX11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Xlib reports a request on a window that is gone through the error handler, asynchronously;
// the handler is swapped in around the one request and the round trip that answers it.
bool g_requestFailed = false;

// Runs inside Xlib while tryRequest waits in XSync. Xlib's default handler would end the program;
// the value returned here is ignored.
int noteFailure(Display*, XErrorEvent*)
{
    g_requestFailed = true;
    return 0;
}

// The handler and the flag are process-wide, so calls must not nest or overlap between threads.
// The result tells only that no X error came back; a request's own return value has to be captured
// by the caller, as windowExists does.
template <typename Request>
bool tryRequest(Display* display, Request request)
{
    // Errors of earlier requests are drawn out here, while the old handler is still in place, so
    // they are not counted against this request.
    XSync(display, False);
    g_requestFailed = false;
    auto previous = XSetErrorHandler(&noteFailure);
    request();
    // Requests such as XMoveWindow are only buffered; this round trip sends them and brings their
    // errors in before the old handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_requestFailed;
}

/// The DISPLAY value process pid was started with; empty when it cannot be read.
std::string displayOfProcess(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string key = "DISPLAY=";
    std::size_t at = 0;
    // Entries end in a zero byte: in "HOME=/root\0DISPLAY=:1\0" the first ends at 10, the next
    // starts at 11 and yields ":1". A last entry without its zero byte runs to the end of the
    // text.
    while (at < environment.size()) {
        const std::size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.compare(0, key.size(), key) == 0)
            return entry.substr(key.size());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

} // namespace

std::string displayWithoutScreen(const std::string& name)
{
    // Looking for the dot only after the last colon leaves dots in a host name alone:
    // "host.lan:1.0" gives "host.lan:1".
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return name;
    const std::size_t dot = name.find('.', colon);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

CX11WindowSystem::CX11WindowSystem()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return;
    // A null name makes Xlib read DISPLAY itself, the same value that m_displayName keeps for
    // canSeeWindowsOf.
    m_display = XOpenDisplay(nullptr);
    if (m_display)
        m_displayName = name;
}

CX11WindowSystem::~CX11WindowSystem()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool CX11WindowSystem::windowExists(WindowHandle window)
{
    if (!m_display || window <= 0)
        return false;
    XWindowAttributes attributes{};
    Status status = 0;
    const bool answered = tryRequest(m_display, [&] {
        status = XGetWindowAttributes(m_display, static_cast<Window>(window), &attributes);
    });
    return answered && status != 0;
}

void CX11WindowSystem::moveWindowToOrigin(WindowHandle window)
{
    moveWindow(window, 0, 0);
}

void CX11WindowSystem::moveWindow(WindowHandle window, int x, int y)
{
    if (!m_display || window <= 0)
        return;
    tryRequest(m_display, [&] { XMoveWindow(m_display, static_cast<Window>(window), x, y); });
}

void CX11WindowSystem::focusWindow(WindowHandle window)
{
    if (!m_display || window <= 0)
        return;
    tryRequest(m_display, [&] {
        const Window id = static_cast<Window>(window);
        XMapRaised(m_display, id);
        // Raises an X error while the window is not yet viewable; tryRequest absorbs it and the
        // message below is still sent.
        XSetInputFocus(m_display, id, RevertToParent, CurrentTime);
        // A window manager moves the focus itself when asked through its own message.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    });
}

bool CX11WindowSystem::canSeeWindowsOf(pid_t pid)
{
    if (!m_display)
        return false;
    const std::string theirs = displayOfProcess(pid);
    // An unreadable environment gives an empty name, which must count as "no" and not be compared.
    return !theirs.empty() && displayWithoutScreen(theirs) == displayWithoutScreen(m_displayName);
}

void CX11WindowSystem::showWindow(WindowHandle window, bool visible)
{
    if (!m_display || window <= 0)
        return;
    tryRequest(m_display, [&] {
        if (visible)
            XMapWindow(m_display, static_cast<Window>(window));
        else
            XUnmapWindow(m_display, static_cast<Window>(window));
    });
}

std::vector<MonitorRect> CX11WindowSystem::monitors()
{
    std::vector<MonitorRect> out;
    if (!m_display)
        return out;
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(m_display, &eventBase, &errorBase)) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(m_display, DefaultRootWindow(m_display), True, &count);
        for (int i = 0; info && i < count; ++i)
            out.push_back({info[i].x, info[i].y, info[i].width, info[i].height, info[i].primary != 0});
        if (info)
            XRRFreeMonitors(info);
    }
    // Reached when RandR is absent or lists nothing, so an open display yields at least one
    // monitor; without a display the empty list was returned above.
    if (out.empty())
        out.push_back({0, 0, screenWidth(), screenHeight(), true});
    return out;
}

int CX11WindowSystem::screenWidth() const
{
    return m_display ? DisplayWidth(m_display, DefaultScreen(m_display)) : 0;
}

int CX11WindowSystem::screenHeight() const
{
    return m_display ? DisplayHeight(m_display, DefaultScreen(m_display)) : 0;
}
