// Making and removing a tool's temporary folder.
#include "tools/common/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

// Makes a uniquely named folder and remembers its path, which the destructor uses to remove the
// whole tree.
TemporaryFolder::TemporaryFolder(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    // mkdtemp() writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr)
        m_path = buffer.data();
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}
