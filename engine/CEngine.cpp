// The engine object and the forming of the variables folder.
#include "engine/CEngine.h"

#include "engine/CClock.h"

#include <chrono>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the process-wide state and decides which folder stored files go to. The texts are copied
// in and out under m_textMutex, which is not recursive, so variablesFolder() holds no lock itself
// and goes through the locking accessors. A platform path wins there; otherwise the current folder
// is read again, with "." standing in when getcwd() fails.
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

// The local static is initialised once even when several threads make the first call together.
CEngine& CEngine::get()
{
    static CEngine engine;
    return engine;
}

CEngine::CEngine()
    : m_workingFolder(currentFolder())
{
}

std::string CEngine::getWorkingFolder() const
{
    std::lock_guard lock(m_textMutex);
    return m_workingFolder;
}

void CEngine::refreshWorkingFolder()
{
    // Read before locking, so the system call does not hold up threads waiting for the texts.
    std::string folder = currentFolder();
    std::lock_guard lock(m_textMutex);
    m_workingFolder = std::move(folder);
}

std::string CEngine::getPlatformVariablesPath() const
{
    std::lock_guard lock(m_textMutex);
    return m_platformVariablesPath;
}

void CEngine::setPlatformVariablesPath(const std::string& path)
{
    std::lock_guard lock(m_textMutex);
    m_platformVariablesPath = path;
}

std::string CEngine::getLastErrorLine() const
{
    std::lock_guard lock(m_textMutex);
    return m_lastErrorLine;
}

void CEngine::setLastErrorLine(std::string line)
{
    std::lock_guard lock(m_textMutex);
    m_lastErrorLine = std::move(line);
}

std::string CEngine::variablesFolder()
{
    const std::string platformPath = getPlatformVariablesPath();
    if (!platformPath.empty()) {
        makeFolder(platformPath);
        return platformPath;
    }
    // Follows a change of folder since start-up: after a move to /srv/game the result is
    // /srv/game/variable.
    refreshWorkingFolder();
    const std::string folder = getWorkingFolder() + "/variable";
    makeFolder(folder);
    return folder;
}

void CEngine::seedRandomFromClock()
{
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wall).count();
    // The cast keeps the low 32 bits, and setSeed() brings them into the generator's range.
    m_random.setSeed(static_cast<std::uint32_t>(micros ^ CClock::nowMicros()));
}
