// The engine object and the forming of the variables folder.
#include "engine/CEngine.h"

#include "engine/CClock.h"

#include <chrono>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string currentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// One level only; an existing folder is no error, and a failure shows in the file operations later.
void makeFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0755);
}

} // namespace

CEngine& CEngine::get()
{
    static CEngine engine;
    return engine;
}

CEngine::CEngine()
    : m_workingFolder(currentFolder())
{
}

void CEngine::refreshWorkingFolder()
{
    m_workingFolder = currentFolder();
}

std::string CEngine::variablesFolder()
{
    if (!m_platformVariablesPath.empty()) {
        makeFolder(m_platformVariablesPath);
        return m_platformVariablesPath;
    }
    refreshWorkingFolder();
    const std::string folder = m_workingFolder + "/variable";
    makeFolder(folder);
    return folder;
}

void CEngine::seedRandomFromClock()
{
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wall).count();
    m_random.setSeed(static_cast<std::uint32_t>(micros ^ CClock::nowMicros()));
}
