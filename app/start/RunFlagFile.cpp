// Writing and removing the run flag file.
#include "app/start/RunFlagFile.h"

#include "engine/CEngine.h"
#include "log/ErrorLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

// Built anew from the engine's variables folder at each call, so deleting finds the written file
// only while that folder stays the same. The doubled slashes count as one on POSIX systems.
std::string runFlagFilePath()
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s//output//executing", CEngine::get().variablesFolder().c_str());
    return path;
}

bool writeRunFlagFile()
{
    ::mkdir((CEngine::get().variablesFolder() + "/output").c_str(), 0755);
    const std::string path = runFlagFilePath();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Mode "w" empties a file left by an earlier run, so it holds one start time.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        logError("CEng", "Cannot write the run flag file %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // tm_mon counts from 0 and tm_year from 1900: 5 March 2024 is held as 2 and 124 and written
    // "5/3/2024".
    std::fprintf(file, "%d/%d/%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                 local.tm_hour, local.tm_min, local.tm_sec);
    // Closing flushes the buffered text, so a full disk can show up here first.
    const bool written = std::fclose(file) == 0;
    if (!written)
        logError("CEng", "Cannot write the run flag file %s: %s", path.c_str(), std::strerror(errno));
    return written;
}

void deleteRunFlagFile()
{
    ::unlink(runFlagFilePath().c_str());
}
