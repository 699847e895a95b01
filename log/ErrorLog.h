// The error log: one dated line per failure, appended to "output/error.txt" in the variables folder.
#pragma once

#include <string>

/// Formats the message, builds the dated line, appends it to the log file (to standard error
/// when the file cannot be written) and, in fatal-error mode, shows it in a modal box and sets
/// the quit flag. Returns the line, valid until the calling
/// thread logs again (the engine keeps a copy as the last error line).
/// A null component is written as "Unknown".
const char* logError(const char* component, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The log file's path: "output/error.txt" in the variables folder as it is formed now.
std::string errorLogPath();

/// Answers whether fatal-error mode is on; the user options install theirs once they exist
/// (the log must not depend on them, since they log through it). None installed: mode off.
using FatalErrorModeQuery = bool (*)();
void setFatalErrorModeQuery(FatalErrorModeQuery query);

/// Replaces the box shown in fatal-error mode (tests); null restores the real box.
using FatalErrorBoxFunction = void (*)(const char* text, const char* caption);
void setFatalErrorBoxFunction(FatalErrorBoxFunction box);
