// The exit status table and the line of a failed start.
#include "app/start/RunEnd.h"

#include "engine/CEngine.h"
#include "log/ErrorLog.h"
#include "media/PackageSettings.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Searches by value because the statuses have gaps (0, 2, 3, then 10 to 15) and cannot index the
// table. Null when no row holds the end, which callers must check.
const RunEndInfo* infoOf(RunEnd end)
{
    for (const RunEndInfo& info : kRunEnds)
        if (info.end == end)
            return &info;
    return nullptr;
}

std::string absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path made = std::filesystem::absolute(path, error);
    // When the working folder cannot be resolved, the path is given back as it came, so the
    // message still names the file.
    return error ? path : made.lexically_normal().string();
}

std::string graphicsReason()
{
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty counts as not set.
    if (!display || !*display)
        return "no display: DISPLAY is not set (start it from a desktop session, or under xvfb-run)";
    return std::string("the graphics would not start on display ") + display + " (no OpenGL window could be made)";
}

// Reads DISPLAY, the package name and the working folder at the time of the call, so the reason
// fits only while these are as they were at the failed start.
std::string reasonOf(RunEnd end)
{
    switch (end) {
    case RunEnd::NoGraphics:
        return graphicsReason();
    case RunEnd::NoSound:
        return "no sound output could be opened; on a machine without a sound device, run it with ALSOFT_DRIVERS=null";
    case RunEnd::NoMedia:
        return "the media package " + absolute(GetPackageName()) +
               " could not be read or lacks the scene's media (-data=DIR names the folder that holds data2.vmz)";
    case RunEnd::NoPlatform:
        return "the platform attach failed (the built-in option \"11\" or User.ini's PlatformCommunicationProtocols)";
    case RunEnd::NoShell:
        return "the shell's handshake failed: it took the connection but gave no usable answer";
    case RunEnd::AlreadyRunning:
        return "another copy of the game is running on this machine; only one may run at a time";
    // Ends without a longer text use their table meaning; a value outside the table gets the fixed
    // words.
    default:
        return infoOf(end) ? infoOf(end)->meaning : "an unknown end";
    }
}

} // namespace

bool isFailedStart(RunEnd end)
{
    const RunEndInfo* info = infoOf(end);
    return info && info->failedStart;
}

std::string exitStatusTable()
{
    std::string table;
    for (const RunEndInfo& info : kRunEnds) {
        const std::string status = std::to_string(exitStatusOf(info.end));
        // One-digit statuses get a leading space, so " 2" and "10" take the same width and the
        // meanings line up.
        table += "  " + std::string(status.size() < 2 ? " " : "") + status + "  " + info.meaning + "\n";
    }
    return table;
}

std::string failedStartLine(RunEnd end)
{
    return "torbelle: " + reasonOf(end) + "; the log: " + absolute(errorLogPath()) + "\n";
}
