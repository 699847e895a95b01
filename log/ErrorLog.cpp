// The error log.
#include "log/ErrorLog.h"

#include "engine/CEngine.h"
#include "log/CFatalErrorBox.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

constexpr std::size_t kLastErrorLineBytes = 544;
constexpr long kLogSizeBound = 0x20000;

std::atomic<FatalErrorModeQuery> g_fatalQuery{nullptr};
std::atomic<FatalErrorBoxFunction> g_fatalBox{nullptr};
// Keeps the lines of entries made at once on several threads whole, in the file and in the engine.
std::mutex g_writeMutex;

std::string datedLine(const char* component, const char* message)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[kLastErrorLineBytes + 64];
    std::snprintf(line, sizeof line, "%02d:%02d:%02d %d/%d/%02d [ %s ] %s\n", local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  component ? component : "Unknown", message);
    std::string finished(line);
    // A line longer than the last error line is cut to fit, keeping its line feed.
    if (finished.size() >= kLastErrorLineBytes)
        finished.replace(kLastErrorLineBytes - 2, std::string::npos, "\n");
    return finished;
}

// Starts the file afresh once it reaches the bound or when it cannot be measured. False when
// the line could not be written there.
bool appendToFile(const std::string& line)
{
    const std::string path = errorLogPath();
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    struct stat info {};
    const bool small = ::stat(path.c_str(), &info) == 0 && info.st_size < kLogSizeBound;
    std::FILE* file = std::fopen(path.c_str(), small ? "a+" : "w");
    if (!file)
        return false;
    const bool written = std::fputs(line.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string errorLogPath()
{
    return CEngine::get().variablesFolder() + "/output/error.txt";
}

const char* logError(const char* component, const char* format, ...)
{
    char message[kLastErrorLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    CEngine& engine = CEngine::get();
    // Each thread keeps the text of its own latest entry, so the pointer returned stays valid
    // until that thread logs again, whatever other threads log meanwhile.
    thread_local std::string line;
    line = datedLine(component, message);
    {
        std::lock_guard lock(g_writeMutex);
        engine.setLastErrorLine(line);
        // The log lives in the variables folder; when that cannot be written the line goes to
        // standard error, so that the operator still sees why.
        if (!appendToFile(line))
            std::fputs(line.c_str(), stderr);
    }

    const FatalErrorModeQuery fatal = g_fatalQuery.load();
    if (fatal && fatal()) {
        const FatalErrorBoxFunction box = g_fatalBox.load();
        (box ? box : showFatalErrorBox)(line.c_str(), "Fatal application error");
        engine.setQuit();
    }
    return line.c_str();
}

void setFatalErrorModeQuery(FatalErrorModeQuery query)
{
    g_fatalQuery.store(query);
}

void setFatalErrorBoxFunction(FatalErrorBoxFunction box)
{
    g_fatalBox.store(box);
}
