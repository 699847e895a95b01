// Fatal-error box: a small modal X11 dialog with the text, the caption as its title and an OK button.
#include "log/CFatalErrorBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows a text in its own X11 window and blocks until the user dismisses it. The text is first cut
// into lines, the window size is worked out from those lines, and the window is then created at
// that fixed size, so drawing and button hit tests share one layout. The box opens its own display
// connection, so its event loop takes no events from other connections. When no display can be
// opened, the message goes to stderr instead.
constexpr int kMarginPx = 16;
constexpr int kButtonWidthPx = 80;
constexpr int kButtonHeightPx = 28;
constexpr int kMinWidthPx = 260;
constexpr std::size_t kWrapColumns = 80;

// Splits the text at its line feeds and wraps long lines, so a log line of any length fits the box.
std::vector<std::string> wrappedLines(const char* text)
{
    std::vector<std::string> lines;
    std::string current;
    for (const char* c = text; *c; ++c) {
        // The length is tested before the character is added, so a line holds at most 80 bytes and
        // the 81st starts the next one. A line feed that arrives just as a line is full ends that
        // line once and leaves no blank line behind it.
        if (*c == '\n' || current.size() >= kWrapColumns) {
            lines.push_back(current);
            current.clear();
            if (*c == '\n')
                continue;
        }
        if (*c != '\r')
            current += *c;
    }
    // A trailing line feed adds no blank line, while an empty text still yields one empty line, so
    // the list is never empty.
    if (!current.empty() || lines.empty())
        lines.push_back(current);
    return lines;
}

class CFatalErrorBox {
public:
    CFatalErrorBox(Display* display, const char* text, const char* caption);
    ~CFatalErrorBox();
    /// Runs the box's own event loop until OK, Enter or the window's close.
    void run();

private:
    void measure();
    void createWindow(const char* caption);
    void markAsDialog();
    void draw();
    int buttonLeft() const { return (m_width - kButtonWidthPx) / 2; }
    int buttonTop() const { return m_height - kMarginPx - kButtonHeightPx; }
    bool isInButton(int x, int y) const;
    bool handle(const XEvent& event);

    // Borrowed: the caller opens and closes the connection, which must outlive the box.
    Display* m_display;
    std::vector<std::string> m_lines;
    // Stays null when the server has no such font; the line height and ascent below then keep
    // their defaults.
    XFontStruct* m_font = nullptr;
    Window m_window = 0;
    GC m_gc = nullptr;
    Atom m_deleteWindow = 0;
    int m_width = kMinWidthPx;
    int m_height = 0;
    int m_lineHeight = 13;
    int m_ascent = 10;
};

CFatalErrorBox::CFatalErrorBox(Display* display, const char* text, const char* caption)
    : m_display(display), m_lines(wrappedLines(text))
{
    m_font = XLoadQueryFont(m_display, "fixed");
    // Must come before the window is created, which takes its size and position from the result.
    measure();
    createWindow(caption);
}

CFatalErrorBox::~CFatalErrorBox()
{
    if (m_gc)
        XFreeGC(m_display, m_gc);
    if (m_window)
        XDestroyWindow(m_display, m_window);
    if (m_font)
        XFreeFont(m_display, m_font);
    XFlush(m_display);
}

void CFatalErrorBox::measure()
{
    int widest = 0;
    if (m_font) {
        m_ascent = m_font->ascent;
        m_lineHeight = m_font->ascent + m_font->descent;
        for (const std::string& line : m_lines)
            widest = std::max(widest, XTextWidth(m_font, line.c_str(), static_cast<int>(line.size())));
    } else {
        std::size_t longest = 0;
        for (const std::string& line : m_lines)
            longest = std::max(longest, line.size());
        // Without font metrics each character counts as 6 pixels: 80 columns give 480, and with
        // both margins a width of 512.
        widest = static_cast<int>(longest) * 6;
    }
    m_width = std::max(kMinWidthPx, widest + 2 * kMarginPx);
    // The three margins lie above the text, between text and button, and below the button. Two
    // lines of 13 pixels give 48 + 26 + 28 = 102, so the button starts at 102 - 16 - 28 = 58, 16
    // below the text's end at 42.
    m_height = kMarginPx * 3 + static_cast<int>(m_lines.size()) * m_lineHeight + kButtonHeightPx;
}

void CFatalErrorBox::createWindow(const char* caption)
{
    const int screen = DefaultScreen(m_display);
    // A box larger than the screen is pinned to the left or top edge rather than given a negative
    // position.
    const int x = std::max(0, (DisplayWidth(m_display, screen) - m_width) / 2);
    const int y = std::max(0, (DisplayHeight(m_display, screen) - m_height) / 2);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, static_cast<unsigned>(m_width),
                                   static_cast<unsigned>(m_height), 1, BlackPixel(m_display, screen),
                                   WhitePixel(m_display, screen));
    // Input is selected before the title is set, so whoever finds the titled window can talk to it.
    XSelectInput(m_display, m_window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    // With this protocol registered, the window manager reports a close request as a
    // ClientMessage, which ends the loop in the normal way.
    XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);

    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    // Equal minimum and maximum ask the window manager to forbid resizing, as the layout is
    // measured only once.
    hints.min_width = hints.max_width = m_width;
    hints.min_height = hints.max_height = m_height;
    XSetWMNormalHints(m_display, m_window, &hints);
    markAsDialog();
    XStoreName(m_display, m_window, caption);

    m_gc = XCreateGC(m_display, m_window, 0, nullptr);
    XSetForeground(m_display, m_gc, BlackPixel(m_display, screen));
    if (m_font)
        XSetFont(m_display, m_gc, m_font->fid);
    // Mapped last, since window managers read the type, state and size hints when the window is
    // mapped.
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

// Asks the window manager for a modal dialog that stays above the game's window.
void CFatalErrorBox::markAsDialog()
{
    const Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib expects format 32 data as an array of longs, which is what Atom is, even where a long
    // has 64 bits.
    XChangeProperty(m_display, m_window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    const Atom states[2] = {XInternAtom(m_display, "_NET_WM_STATE_MODAL", False),
                            XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False)};
    XChangeProperty(m_display, m_window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
}

void CFatalErrorBox::draw()
{
    XClearWindow(m_display, m_window);
    // XDrawString places text by its baseline, so the first one lies an ascent below the margin.
    int baseline = kMarginPx + m_ascent;
    for (const std::string& line : m_lines) {
        XDrawString(m_display, m_window, m_gc, kMarginPx, baseline, line.c_str(), static_cast<int>(line.size()));
        baseline += m_lineHeight;
    }
    const int left = buttonLeft();
    const int top = buttonTop();
    XDrawRectangle(m_display, m_window, m_gc, left, top, kButtonWidthPx, kButtonHeightPx);
    const int labelWidth = m_font ? XTextWidth(m_font, "OK", 2) : 12;
    XDrawString(m_display, m_window, m_gc, left + (kButtonWidthPx - labelWidth) / 2,
                top + (kButtonHeightPx + m_ascent) / 2, "OK", 2);
    XFlush(m_display);
}

bool CFatalErrorBox::isInButton(int x, int y) const
{
    const int left = buttonLeft();
    const int top = buttonTop();
    return x >= left && x <= left + kButtonWidthPx && y >= top && y <= top + kButtonHeightPx;
}

// True when the event closes the box.
bool CFatalErrorBox::handle(const XEvent& event)
{
    switch (event.type) {
    case Expose:
        // A nonzero count means more Expose events follow; waiting for the last one redraws the
        // whole box once.
        if (event.xexpose.count == 0)
            draw();
        return false;
    case KeyPress: {
        // XLookupKeysym takes a non-const pointer, hence the copy.
        XKeyEvent key = event.xkey;
        const KeySym symbol = XLookupKeysym(&key, 0);
        return symbol == XK_Return || symbol == XK_KP_Enter;
    }
    case ButtonRelease:
        return event.xbutton.button == Button1 && isInButton(event.xbutton.x, event.xbutton.y);
    case ClientMessage:
        return static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow;
    case DestroyNotify:
        // The window is already gone, so clearing the handle stops the destructor from destroying
        // it again.
        m_window = 0;
        return true;
    default:
        return false;
    }
}

void CFatalErrorBox::run()
{
    XEvent event;
    do
        XNextEvent(m_display, &event);
    while (!handle(event));
}

} // namespace

void showFatalErrorBox(const char* text, const char* caption)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const std::size_t length = std::strlen(text);
        std::fprintf(stderr, "%s: %s%s", caption, text, length && text[length - 1] == '\n' ? "" : "\n");
        return;
    }
    {
        CFatalErrorBox box(display, text, caption);
        box.run();
    }
    XCloseDisplay(display);
}
