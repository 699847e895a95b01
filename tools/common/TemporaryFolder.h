// A fresh folder of a tool's own under the system's temporary folder, removed with everything in
// it when the tool is done with it.
#pragma once

#include <string>

class TemporaryFolder {
public:
    /// Makes $TMPDIR/NAME-XXXXXX (or /tmp/...); path() is empty when it cannot be made.
    explicit TemporaryFolder(const std::string& name);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
