// The stored files a store found but could not load, kept aside before any save goes over them.
#pragma once

#include <string>
#include <vector>

/// logError's shape: a store passes the log in, since the engine sits below it.
using ErrorLogFunction = const char* (*)(const char* component, const char* format, ...);

/// Remembers each file a load found but could not use, until a save to its path has kept it
/// aside under a dated name (keepFileAside). So nothing that could not be read is ever written
/// over, whatever other files the store loads or saves meanwhile.
class CUnreadFiles {
public:
    /// component tags the log lines; log writes them.
    CUnreadFiles(const char* component, ErrorLogFunction log) : m_component(component), m_log(log) {}

    /// A load found a file at path that it could not use.
    void remember(const std::string& path);
    /// A load used the file at path: a save may replace it.
    void forget(const std::string& path);
    bool isRemembered(const std::string& path) const;
    /// Before a save to path: keeps a remembered file there aside, with one log line naming
    /// both, and takes its name away, so the save's last good copy is never that file. False,
    /// with one log line, when it cannot be kept; the save must then write nothing.
    bool keepBeforeSave(const std::string& path);

private:
    const char* m_component;
    ErrorLogFunction m_log;
    std::vector<std::string> m_paths;
};
