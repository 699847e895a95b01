// Line-per-value store file with durable rewrites and a lock against concurrent writers.
#include "settings/CKeyValueStore.h"

#include "engine/DurableFile.h"
#include "settings/UserFolders.h"

#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Line {
    std::string path;   // key path, backslash, value name
    std::string value;
};

// Folds A to Z only, whatever the locale; all other bytes must match exactly.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// The last backslash needs text on both sides: "A\B" passes, while "A", "\B" and "A\" fail. An
// equals sign is refused because parse() ends the path at the first one, and a line break would
// split the entry in two.
bool validPath(std::string_view path)
{
    const std::size_t split = path.find_last_of('\\');
    if (split == std::string_view::npos || split == 0 || split + 1 == path.size())
        return false;
    return path.find_first_of("=\n\r") == std::string_view::npos;
}

std::vector<Line> parse(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // Splitting at the first equals sign lets a value hold more of them: "A\B=x=y" gives path
        // "A\B" and value "x=y". A line without one, or with an invalid path, is dropped and so
        // vanishes at the next rewrite.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && validPath(line.substr(0, equals)))
            lines.push_back({ std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)) });
        start = end + 1;
    }
    return lines;
}

std::string format(const std::vector<Line>& lines)
{
    std::string text;
    for (const Line& line : lines)
        text += line.path + "=" + line.value + "\n";
    return text;
}

std::vector<Line> readLines(const std::string& filePath)
{
    std::string text;
    if (!readWholeFile(filePath, text))
        return {};
    return parse(text);
}

// Creates every missing folder on the way to the file.
void makeFoldersFor(const std::string& filePath)
{
    // The search starts at 1 to skip the root slash: "/a/b/c" makes "/a" and "/a/b" and leaves "c"
    // alone. Results are ignored, since mkdir also fails on a folder that exists.
    for (std::size_t slash = filePath.find('/', 1); slash != std::string::npos;
         slash = filePath.find('/', slash + 1))
        ::mkdir(filePath.substr(0, slash).c_str(), 0700);
}

// Serialises read-modify-write cycles of processes sharing the store.
class FileLock {
public:
    explicit FileLock(const std::string& filePath)
        : m_fd(::open((filePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // Without LOCK_NB this waits until the other holder closes its descriptor.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // closing releases the lock
    }
    // A copy would close the same descriptor twice.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

} // namespace

CKeyValueStore::CKeyValueStore(std::string filePath)
    : m_filePath(std::move(filePath))
{
}

std::string CKeyValueStore::defaultPath()
{
    return configHome() + "/torbelle/registry";
}

// Reads the file afresh on each call and takes no lock; the first match wins.
std::optional<std::string> CKeyValueStore::readValue(const std::string& valuePath) const
{
    for (const Line& line : readLines(m_filePath))
        if (equalNoCase(line.path, valuePath))
            return line.value;
    return std::nullopt;
}

bool CKeyValueStore::writeValue(const std::string& valuePath, const std::string& value)
{
    if (!validPath(valuePath) || value.find_first_of("\n\r") != std::string::npos)
        return false;
    return rewrite(valuePath, value);
}

bool CKeyValueStore::deleteValue(const std::string& valuePath)
{
    // No path check is needed: parsed lines hold valid paths only, so an invalid one matches
    // nothing and the result is true.
    return rewrite(valuePath, std::nullopt);
}

bool CKeyValueStore::rewrite(const std::string& valuePath, const std::optional<std::string>& value)
{
    // The folders come first because the lock file is created beside the store.
    makeFoldersFor(m_filePath);
    FileLock lock(m_filePath);
    // Read under the lock, or a change another process saved in between would be overwritten.
    std::vector<Line> lines = readLines(m_filePath);
    bool found = false;
    for (auto it = lines.begin(); it != lines.end();) {
        if (!equalNoCase(it->path, valuePath)) {
            ++it;
        } else if (value && !found) {
            // The entry keeps its place and its stored spelling of the path.
            it->value = *value;
            found = true;
            ++it;
        } else {
            // Reached for every match of a deletion, and for later duplicates of a write: with
            // "A\B=1" and "a\b=2", writing 3 leaves only "A\B=3".
            it = lines.erase(it);
            found = found || !value;
        }
    }
    if (!value && !found)
        return true;   // nothing to delete
    if (value && !found)
        lines.push_back({ valuePath, *value });
    // The lock is held until this write has returned.
    return writeFileDurably(m_filePath, format(lines));
}
