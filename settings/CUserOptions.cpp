// The user options table: "User.ini" lines, the built-in block, lookups by key prefix and the rewrite.
#include "settings/CUserOptions.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "log/ErrorLog.h"
#include "settings/COptionBlock.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kMaxFormattedValue = 2047;

struct OptionLine {
    std::string key;
    std::string value;
    std::string fileLine;   // the whole line, trimmed, when the game read only part of it
};

std::string_view trimmed(std::string_view line)
{
    constexpr std::string_view kBlank = "\r\n\t ";
    const std::size_t first = line.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(kBlank) - first + 1);
}

bool isComment(std::string_view line)
{
    return line.starts_with("//") || line.starts_with("\\\\") || line.starts_with("rem ") || line.starts_with("REM ");
}

// "[key]=[value]": the key between the first "[" and the "]" after it, the value between the next
// "[" and the "]" after that; what stands between the pairs is ignored.
std::optional<OptionLine> parseOptionLine(std::string_view raw)
{
    const std::string_view line = trimmed(raw);
    if (isComment(line))
        return std::nullopt;
    const std::size_t keyOpen = line.find('[');
    const std::size_t keyClose = keyOpen == std::string_view::npos ? keyOpen : line.find(']', keyOpen + 1);
    const std::size_t valueOpen = keyClose == std::string_view::npos ? keyClose : line.find('[', keyClose);
    const std::size_t valueClose = valueOpen == std::string_view::npos ? valueOpen : line.find(']', valueOpen + 1);
    if (valueClose == std::string_view::npos)
        return std::nullopt;
    return OptionLine{std::string(line.substr(keyOpen + 1, keyClose - keyOpen - 1)),
                      std::string(line.substr(valueOpen + 1, valueClose - valueOpen - 1)), {}};
}

// What a "User.ini" image holds: the option lines the table has room for, and every other line
// that is not blank as it stands in the file (the options past that room, comments, lines the
// game cannot read), so that a save writes them all back.
struct FileOptions {
    std::vector<OptionLine> held;
    std::vector<std::string> kept;
    std::size_t optionsPastRoom = 0;
};

// A NUL ends a line's text, and a line longer than the bound keeps its first characters (its
// tail is not taken as a line of its own); the save writes such a line back whole.
FileOptions parseFileOptions(std::string_view bytes, std::size_t room)
{
    FileOptions options;
    std::string line;
    bool cut = false;
    std::size_t lineStart = 0;
    const auto take = [&](std::size_t lineEnd) {
        const std::string_view fileLine = trimmed(bytes.substr(lineStart, lineEnd - lineStart));
        std::optional<OptionLine> option = parseOptionLine(line);
        if (option && options.held.size() < room) {
            if (cut)
                option->fileLine = fileLine;
            options.held.push_back(std::move(*option));
            return;
        }
        options.optionsPastRoom += option ? 1 : 0;
        if (!fileLine.empty())
            options.kept.emplace_back(fileLine);
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            take(i);
            line.clear();
            cut = false;
            lineStart = i + 1;
        } else if (c == '\0' || line.size() >= CUserOptions::kMaxLineLength) {
            cut = true;
        } else if (!cut) {
            line += c;
        }
    }
    if (lineStart < bytes.size())
        take(bytes.size());
    return options;
}

struct BuiltIns {
    int count = 0;
    std::vector<std::string> values;
};

// Unscrambling starts afresh at every read, so a reload after a save gives the same values.
BuiltIns readBuiltIns(std::string_view blockBytes)
{
    const std::size_t start = blockBytes.find(COptionBlock::startSignature());
    if (start == std::string_view::npos)
        return {};
    const std::optional<COptionBlock> block = COptionBlock::parse(blockBytes, start);
    if (!block)
        return {};
    return {block->getCount(), block->values(blockBytes)};
}

// The built-in options always keep their places: an operator's long file cannot push out the
// switches the platform attach depends on.
std::size_t roomForFile(const BuiltIns& builtIns)
{
    return CUserOptions::kMaxEntries - std::min(builtIns.values.size(), CUserOptions::kMaxEntries);
}

} // namespace

CUserOptions& CUserOptions::get()
{
    static CUserOptions options;
    return options;
}

CUserOptions::CUserOptions()
{
    // Never grown past this, so the values handed out by lookup() stay where they are.
    m_entries.reserve(kMaxEntries);
    setFatalErrorModeQuery([] { return CUserOptions::get().isFatalErrorMode(); });
}

// An entry logged while static objects are destroyed at exit must not reach a destroyed table.
CUserOptions::~CUserOptions()
{
    setFatalErrorModeQuery(nullptr);
}

std::string CUserOptions::filePath()
{
    return CEngine::get().getWorkingFolder() + "/User.ini";
}

// What one load read: the file's option lines and the built-in block.
struct CUserOptions::Loaded {
    FileOptions file;
    BuiltIns builtIns;
    FileState state = FileState::Read;
};

void CUserOptions::load()
{
    if (entryCount() > 0)
        return;
    const std::string path = filePath();
    std::string fileBytes;
    FileState state = FileState::Read;
    if (!readWholeFile(path, fileBytes)) {
        fileBytes.clear();   // no options from it
        state = errno == ENOENT ? FileState::Absent : FileState::Unreadable;
        if (state == FileState::Unreadable)
            logError("CUserOptions", "Cannot read %s: %s; it will not be rewritten", path.c_str(), std::strerror(errno));
    }
    load(fileBytes, COptionBlock::ownBytes(), state);
}

void CUserOptions::loadFromBytes(std::string_view fileBytes, std::string_view blockBytes)
{
    load(fileBytes, blockBytes, FileState::Read);
}

void CUserOptions::load(std::string_view fileBytes, std::string_view blockBytes, FileState state)
{
    if (entryCount() > 0)
        return;
    Loaded loaded;
    loaded.builtIns = readBuiltIns(blockBytes);
    loaded.file = parseFileOptions(fileBytes, roomForFile(loaded.builtIns));
    loaded.state = state;
    if (loaded.file.optionsPastRoom > 0)
        logError("CUserOptions", "%zu options of %s were not read (the table holds %zu); they stay in the file",
                 loaded.file.optionsPastRoom, filePath().c_str(), kMaxEntries);
    fill(loaded);
}

void CUserOptions::fill(const Loaded& loaded)
{
    std::lock_guard lock(m_mutex);
    m_fileState = loaded.state;
    m_keptLines = loaded.file.kept;
    for (const OptionLine& line : loaded.file.held)
        m_entries.push_back({kFile, line.key, line.value, line.fileLine});
    m_builtInCount = loaded.builtIns.count;
    const std::vector<std::string>& values = loaded.builtIns.values;
    for (std::size_t k = 0; k < values.size() && m_entries.size() < kMaxEntries; ++k)
        m_entries.push_back({kBuiltIn, std::to_string(k + 1), values[k], {}});
}

const CUserOptions::Entry* CUserOptions::find(std::string_view key, int kind) const
{
    for (const Entry& entry : m_entries)
        if (entry.kind == kind && std::string_view(entry.key).starts_with(key))
            return &entry;
    return nullptr;
}

const std::string* CUserOptions::lookup(std::string_view key, int kind)
{
    std::lock_guard lock(m_mutex);
    const Entry* entry = find(key, kind);
    if (!entry)
        return nullptr;
    m_lastValue = entry->value;
    return &entry->value;
}

bool CUserOptions::set(const char* key, const char* format, ...)
{
    if (!key)
        return false;
    char value[kMaxFormattedValue + 1] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(value, sizeof value, format, args);
        va_end(args);
    }
    {
        std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            if (entry.key == key) {
                entry.kind = kFile;
                if (entry.value != value)
                    entry.fileLine.clear();   // the file's line no longer says it
                entry.value = value;
                return true;
            }
        }
        if (m_entries.size() < kMaxEntries) {
            m_entries.push_back({kFile, key, value, {}});
            return true;
        }
    }
    logError("CUserOptions", "Option table full, %s not stored", key);
    return false;
}

bool CUserOptions::save()
{
    std::string text;
    FileState state = FileState::NotRead;
    {
        std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_entries)
            if (entry.kind == kFile)
                text += (entry.fileLine.empty() ? "[" + entry.key + "]=[" + entry.value + "]" : entry.fileLine) + "\n";
        for (const std::string& line : m_keptLines)
            text += line + "\n";
        state = m_fileState;
        m_entries.clear();
        m_keptLines.clear();
        m_fileState = FileState::NotRead;
    }
    const std::string path = filePath();
    // Only a file that was read (or was not there) is rewritten: anything else would put an
    // empty or partial table in place of the operator's options.
    if (state == FileState::NotRead || state == FileState::Unreadable) {
        logError("CUserOptions", "%s not written: it was not read at start", path.c_str());
        return false;
    }
    if (!writeFileDurably(path, text)) {
        logError("CUserOptions", "Cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

std::size_t CUserOptions::entryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

bool CUserOptions::isFatalErrorMode() const
{
    std::lock_guard lock(m_mutex);
    const Entry* mode = find("10", kBuiltIn);
    return mode && !mode->value.empty() && static_cast<unsigned char>(mode->value[0]) == 3;
}

void CUserOptions::reset()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_keptLines.clear();
    m_fileState = FileState::NotRead;
    m_lastValue.clear();
    m_builtInCount = 0;
}
