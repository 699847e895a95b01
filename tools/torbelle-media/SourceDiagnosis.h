// Why the tool could not find a sound's or clip's bytes, in the operator's words.
#pragma once

#include <string>

/// Empty when the locator's bytes can be had (from disk or a package); otherwise which of a
/// missing package, a wrong password, damaged data or a missing member stood in the way.
std::string whyNotFound(const char* locator, const char* password);

/// One line on standard error: "cannot open clip X: <why>", or, when the bytes were there,
/// that the game cannot play them.
void reportUnopened(const char* what, const char* locator, const char* password);
