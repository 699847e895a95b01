// Remembering unread stored files and keeping each aside before the first save over it.
#include "engine/CUnreadFiles.h"

#include "engine/KeepAside.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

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

bool CUnreadFiles::isRemembered(const std::string& path) const
{
    return std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end();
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
    if (!kept.empty()) {
        m_log(m_component, "%s did not load; kept it as %s before saving anew", path.c_str(), kept.c_str());
        // Its bytes live on under the kept name; without this name the rewrite keeps the last
        // good copy it has instead of making this file the copy.
        ::unlink(path.c_str());
    }
    forget(path);
    return true;
}
