// Fatal-error box; a placeholder that writes to standard error until the X11 dialog lands.
#include "log/CFatalErrorBox.h"

#include <cstdio>

void showFatalErrorBox(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s", caption, text);
}
