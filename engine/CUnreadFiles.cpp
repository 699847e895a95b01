// Remembering unread stored files and keeping each aside before the first save over it.
#include "engine/CUnreadFiles.h"

#include "engine/KeepAside.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Lists each path whose file failed to load once, and makes keepBeforeSave() the gate a store
// passes before writing: paths not listed pass at once, listed ones only after their file has been
// kept aside.
void CUnreadFiles::remember(const std::string& path)
{
    if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
        m_paths.push_back(path);
}

void CUnreadFiles::forget(const std::string& path)
{
    std::erase(m_paths, path);
}

bool CUnreadFiles::keepBeforeSave(const std::string& path)
{
    if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
        return true;
    std::string kept;
    if (!keepFileAside(path, kept)) {
        m_log(m_component, "%s did not load and cannot be kept aside (%s); not saving over it", path.c_str(),
              std::strerror(errno));
        return false;
    }
    if (!kept.empty())
        m_log(m_component, "%s did not load; kept it as %s before saving anew", path.c_str(), kept.c_str());
    // Reached only on success; after a failure the path stays listed, so the next save tries
    // again.
    forget(path);
    return true;
}
