// The game's own X window as the window manager sees it: its title and its class.
#include "graphics/CX11Window.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

// Creates a 64 x 48 window and reads its properties back over an X connection of the test's own,
// so the checks see what the X server holds for another client. The title is read both as plain
// WM_NAME and as _NET_WM_NAME, then the instance and class names.
TEST(CX11WindowTest, TheWindowManagerFindsTheGameByTitleAndClass)
{
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display: run under xvfb-run (scripts/test does)";
    CX11Window window;
    ASSERT_TRUE(window.create({0, 0, 64, 48}, true, false, false));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window id = window.getWindowId();

    char* name = nullptr;
    ASSERT_NE(XFetchName(display, id, &name), 0);
    EXPECT_STREQ(name, "Torbelle");
    XFree(name);

    XTextProperty utf8Name{};
    ASSERT_NE(XGetTextProperty(display, id, &utf8Name, XInternAtom(display, "_NET_WM_NAME", False)), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(utf8Name.value), utf8Name.nitems), "Torbelle");
    XFree(utf8Name.value);

    XClassHint hint{};
    ASSERT_NE(XGetClassHint(display, id, &hint), 0);
    EXPECT_STREQ(hint.res_name, "torbelle");
    EXPECT_STREQ(hint.res_class, "Torbelle");
    // XGetClassHint allocates the two strings separately, so each needs its own XFree.
    XFree(hint.res_name);
    XFree(hint.res_class);
    XCloseDisplay(display);
}
