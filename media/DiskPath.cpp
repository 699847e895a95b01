// Loose-file lookup: as written, then with "/" for "\", then component by component ignoring case.
#include "media/DiskPath.h"

#include <cstdio>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// The entry of folder whose name equals component without regard to case; empty when none.
std::string findInFolder(const std::string& folder, const std::string& component)
{
    struct DirCloser { void operator()(DIR* d) const { ::closedir(d); } };
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return {};
    while (const dirent* item = ::readdir(dir.get())) {
        if (::strcasecmp(item->d_name, component.c_str()) == 0)
            return item->d_name;
    }
    return {};
}

/// The path of name inside folder ("" being the current folder, "/" the root).
std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

/// Walks the "/"-separated path, taking each component as written when it exists and
/// otherwise the first entry that matches it without regard to case.
std::string matchIgnoringCase(const std::string& path)
{
    std::string found;
    std::size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        found = "/";
        start = 1;
    }
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        const bool last = end == path.size();
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        const std::string joined = joinPath(found, component);
        const bool exists = last ? isRegularFile(joined) : isFolder(joined);
        if (exists || component == "..") {
            found = joined;
            continue;
        }
        const std::string actual = findInFolder(found, component);
        if (actual.empty())
            return {};
        found = joinPath(found, actual);
    }
    return isRegularFile(found) ? found : std::string();
}

} // namespace

std::string findDiskFile(const std::string& path)
{
    if (path.empty())
        return {};
    if (isRegularFile(path))
        return path;
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    if (slashed != path && isRegularFile(slashed))
        return slashed;
    return matchIgnoringCase(slashed);
}

bool readDiskFile(const std::string& path, MediaBytes& bytes)
{
    const std::string found = findDiskFile(path);
    if (found.empty())
        return false;
    struct FileCloser { void operator()(std::FILE* f) const { std::fclose(f); } };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(found.c_str(), "rb"));
    if (!file)
        return false;
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0 || info.st_size < 0
        || static_cast<std::uint64_t>(info.st_size) > kMaxMemberBytes)
        return false;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}
