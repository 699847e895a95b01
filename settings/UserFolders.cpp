// The XDG folders and the mapping of drive-letter paths.
#include "settings/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::string absoluteVariable(const char* name, const char* fallbackUnderHome)
{
    // An empty value fails this test as a relative one does, its first character being the NUL.
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? std::string(value) : homeFolder() + fallbackUnderHome;
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> foldersOf(const std::string& path)
{
    std::vector<std::string> folders;
    std::string folder;
    // The added separator closes the last folder, which would otherwise never be stored.
    for (const char c : path + "/") {
        if (c != '/' && c != '\\') {
            folder += c;
            continue;
        }
        // A ".." is dropped without removing the folder before it: "a/../b" gives "a" and "b".
        if (!folder.empty() && folder != "." && folder != "..")
            folders.push_back(folder);
        folder.clear();
    }
    return folders;
}

} // namespace

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return (user && user->pw_dir) ? user->pw_dir : "/tmp";
}

std::string configHome()
{
    return absoluteVariable("XDG_CONFIG_HOME", "/.config");
}

std::string stateHome()
{
    return absoluteVariable("XDG_STATE_HOME", "/.local/state");
}

bool isDriveLetterPath(const std::string& path)
{
    // "Z:name" is refused; testing for size 2 first keeps path[2] within the text.
    return path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':' &&
           (path.size() == 2 || path[2] == '/' || path[2] == '\\');
}

// The path needs at least two characters, as isDriveLetterPath ensures, or substr throws.
std::string stateFolderForDrivePath(const std::string& path)
{
    const std::vector<std::string> folders = foldersOf(path.substr(2));
    std::string mapped = stateHome() + "/torbelle";
    const std::size_t kept = folders.size() < 2 ? folders.size() : 2;
    // Four folders start at index 2; "Z:/live" has one and keeps it, and "Z:" adds nothing to the
    // base folder.
    for (std::size_t i = folders.size() - kept; i < folders.size(); ++i)
        mapped += "/" + folders[i];
    return mapped;
}
