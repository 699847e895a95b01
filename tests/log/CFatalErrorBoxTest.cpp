// The fatal-error box: closed by OK, Enter or the window's close; standard error without a display.
#include "log/CFatalErrorBox.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls the display's top-level windows for one titled caption (the box sets its title last).
std::optional<Window> findWindow(Display* display, const char* caption)
{
    // The box opens on another thread, so the first passes may not see it yet; 500 passes with a
    // 10 ms sleep between them allow at least five seconds before the search gives up.
    for (int attempt = 0; attempt < 500; ++attempt) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                // A window without a name makes XFetchName return zero, so name is neither
                // compared nor freed. A name that is returned belongs to the caller.
                if (XFetchName(display, children[i], &name) && name) {
                    if (std::strcmp(name, caption) == 0)
                        found = children[i];
                    XFree(name);
                }
            }
            // The list can be freed before returning because found holds a copy of the window's
            // id, not a pointer into the list.
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

void pressEnter(Display* display, Window window)
{
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    // Key events carry keycodes, which depend on the server's keyboard map, so the code for Return
    // is looked up instead of written as a constant.
    event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, KeyPressMask, &event);
}

void clickOk(Display* display, Window window)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The click position is worked out from the window's current size, so it follows however large
    // the box made itself for its text.
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    XEvent event{};
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = root;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.x = static_cast<int>(width / 2);
    // For a window 200 pixels high this gives 200 - 16 - 14 = 170. The offsets must match the
    // box's own layout, or the click misses the button.
    event.xbutton.y = static_cast<int>(height) - 16 - 14;   // the middle of the button at the bottom
    for (int type : {ButtonPress, ButtonRelease}) {
        event.xbutton.type = type;
        XSendEvent(display, window, True, ButtonPressMask | ButtonReleaseMask, &event);
    }
}

// Sends the message a window manager would send for a click on the close button, so the test needs
// no window manager.
void requestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display, window, False, NoEventMask, &event);
}

TEST(CFatalErrorBoxTest, ClosesOnOkEnterOrClose)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "no X display (the test script runs the tests under Xvfb)";
    struct Case {
        const char* name;
        void (*close)(Display*, Window);
    };
    const Case cases[] = {{"Enter", pressEnter}, {"OK clicked", clickOk}, {"window closed", requestClose}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A caption of its own for each case keeps findWindow from matching a box that an earlier
        // case left behind.
        const std::string caption = std::string("Fatal box test: ") + c.name;
        // The call blocks until the box closes, so it runs on its own thread; std::launch::async
        // rules out deferred execution, which would not open the box before the wait. The lambda
        // borrows caption, which is declared first and so outlives the future.
        std::future<void> shown = std::async(std::launch::async, [&caption] {
            showFatalErrorBox("12:00:00 1/1/2027 [ Game ] a line long enough to be worth wrapping, "
                              "a line long enough to be worth wrapping\n",
                              caption.c_str());
        });
        const std::optional<Window> window = findWindow(display, caption.c_str());
        ASSERT_TRUE(window);
        c.close(display, *window);
        // XSendEvent only queues the request in this connection's buffer. Without the flush it
        // could stay there while wait_for waits on the other thread.
        XFlush(display);
        const bool closed = shown.wait_for(5s) == std::future_status::ready;
        EXPECT_TRUE(closed);
        if (!closed) {   // do not leave the box's thread waiting for ever
            XDestroyWindow(display, *window);
            XFlush(display);
        }
        shown.wait();
    }
    XCloseDisplay(display);
}

TEST(CFatalErrorBoxTest, WritesToStandardErrorWithoutDisplay)
{
    const char* previous = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may no longer be valid once the variable
    // is removed.
    const std::string saved = previous ? previous : "";
    ::unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    showFatalErrorBox("the line\n", "Fatal application error");
    const std::string written = testing::internal::GetCapturedStderr();
    // Restored before the check, and only if it was set, so later tests see the environment as it
    // was.
    if (previous)
        ::setenv("DISPLAY", saved.c_str(), 1);
    // The caption, a colon and a space come before the text, whose own newline ends the output.
    EXPECT_EQ(written, "Fatal application error: the line\n");
}

} // namespace
