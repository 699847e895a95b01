// How a run of the game ends, as its exit status tells the shell (or the person) that started
// it, and the one line a failed start prints on standard error.
#pragma once

#include <array>
#include <string>

enum class RunEnd : int {
    Asked = 0,            // Exit, the shell's "term", the window closed, SIGINT or SIGTERM
    BadCommandLine = 2,   // an argument the game knows with a value it cannot use
    Inactive = 3,         // the inactivity guard: five minutes without a play (a shell relaunches)
    NoGraphics = 10,      // no display, or the graphics would not start
    NoSound = 11,         // no sound output
    NoMedia = 12,         // the media package unreadable, or the scene's media missing
    NoPlatform = 13,      // the platform attach failed
    NoShell = 14,         // the shell link or its handshake failed
    AlreadyRunning = 15,  // another instance of the game is running
};

struct RunEndInfo {
    RunEnd end;
    const char* meaning;   // as --help lists it
    bool failedStart;      // a start that failed: one line on standard error says why
};

inline constexpr std::array<RunEndInfo, 9> kRunEnds{{
    { RunEnd::Asked,          "asked to end: Exit, the shell's \"term\", the window closed, SIGINT or SIGTERM", false },
    { RunEnd::BadCommandLine, "a bad command line",                                                           false },
    { RunEnd::Inactive,       "the inactivity guard: five minutes without a play (a shell starts the game again)", false },
    { RunEnd::NoGraphics,     "no display, or the graphics would not start",                                  true },
    { RunEnd::NoSound,        "no sound output (without a sound device, set ALSOFT_DRIVERS=null)",            true },
    { RunEnd::NoMedia,        "the media package unreadable, or the scene's media missing",                   true },
    { RunEnd::NoPlatform,     "the platform attach failed",                                                   true },
    { RunEnd::NoShell,        "the shell's handshake failed",                                                 true },
    { RunEnd::AlreadyRunning, "another instance is running",                                                  true },
}};

/// The program's exit status for end.
inline int exitStatusOf(RunEnd end) { return static_cast<int>(end); }

/// True for the ends that are a start that failed.
bool isFailedStart(RunEnd end);

/// The exit status table of --help, one "  N  meaning" line per end.
std::string exitStatusTable();

/// The one line a failed start prints: "torbelle: " and the reason, with what to do where there
/// is something, and the path of the error log that holds the details.
std::string failedStartLine(RunEnd end);
