// The modal box of fatal-error mode.
#pragma once

/// Shows text under caption with an OK button and returns when it is closed. Without a
/// display the text goes to standard error instead.
void showFatalErrorBox(const char* text, const char* caption);
