// The journal's meters, their lookup by name and the "Journal.dat" file.
#include "journal/CJournal.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "engine/FileScramble.h"
#include "journal/JournalElements.h"
#include "log/ErrorLog.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr std::int32_t kMaxTextLength = 1023;   // identification and version texts
constexpr std::int32_t kMaxNameLength = 511;    // element and entry names

// Meters wrap at 32 bits, as the file holds them, rather than overflow undefined.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// fileName, or the journal's own file, in the variables folder.
std::string journalPath(const char* fileName)
{
    return CEngine::get().variablesFolder() + "/" + (fileName ? fileName : kJournalFileName);
}

bool beginsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Fibonacci hashing of the caller's pointer (and the element, for entries): neighbouring
// buffers land in different slots.
std::size_t cacheSlotOf(const char* key, std::size_t salt, std::size_t slots)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) + salt * 0x5851F42Du;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) % slots;
}

// A length-prefixed text of at most maxLength bytes; a negative length is damage too.
bool readText(CScrambleReader& reader, std::int32_t maxLength, std::string& text)
{
    std::int32_t length = 0;
    if (!reader.getInt32(length) || length < 0 || length > maxLength
        || static_cast<std::size_t>(length) > reader.remaining())
        return false;
    text.resize(static_cast<std::size_t>(length));
    return reader.getBytes(text.data(), text.size());
}

// An entry's name: a length of 0 or less marks the total, which has no name bytes.
bool readEntryName(CScrambleReader& reader, std::string& name)
{
    std::int32_t length = 0;
    if (!reader.getInt32(length) || length > kMaxNameLength)
        return false;
    name.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return reader.getBytes(name.data(), name.size());
}

// A file's contents, parsed in full before any of it reaches the meters.
struct ParsedElement {
    int index = -1;   // the registered element of that exact name
    std::vector<JournalEntry> entries;
};
struct ParsedJournal {
    std::string versionText;
    std::int32_t version = 0;
    std::vector<ParsedElement> elements;
};

int exactIndex(const std::vector<JournalElement>& elements, std::string_view name)
{
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool readElements(CScrambleReader& reader, const std::vector<JournalElement>& registered, std::int32_t count, ParsedJournal& parsed)
{
    std::string name;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t entryCount = 0;
        if (!readText(reader, kMaxNameLength, name) || !reader.getInt32(entryCount))
            return false;
        ParsedElement element;
        element.index = exactIndex(registered, name);
        for (std::int32_t e = 0; e < entryCount; ++e) {
            JournalEntry entry;
            if (!readEntryName(reader, entry.name) || !reader.getInt32(entry.value))
                return false;
            if (element.index >= 0)
                element.entries.push_back(std::move(entry));
        }
        if (element.index >= 0)
            parsed.elements.push_back(std::move(element));
    }
    return true;
}

} // namespace

CJournal& CJournal::get()
{
    static CJournal journal;
    return journal;
}

CJournal::CJournal(JournalSetup setup)
{
    if (setup == JournalSetup::Empty)
        return;
    m_elements.reserve(kJournalElements.size());
    for (const char* name : kJournalElements)
        registerElement(name);
}

const char* CJournal::identificationText()
{
    return "Torbelle video fruit machine - journal of meters. Kept by the game; do not edit.";
}

const char* CJournal::programVersionText()
{
    return "0.1.0.0";
}

bool CJournal::registerElement(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    const std::string_view added(name);
    for (const JournalElement& element : m_elements)
        if (beginsWith(element.name, added))
            return false;
    m_elements.push_back(JournalElement{ std::string(added), { JournalEntry{} } });
    return true;
}

int CJournal::scanElements(std::string_view element) const
{
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (beginsWith(element, m_elements[i].name))
            return static_cast<int>(i);
    return -1;
}

// Elements are only ever appended, so once a name has found an element it always finds that one.
// Misses are not cached: a later registration may give them an element.
int CJournal::findElementIndex(const char* element) const
{
    if (element == nullptr)
        return -1;
    CacheSlot& slot = m_elementCache[cacheSlotOf(element, 0, kCacheSlots)];
    if (slot.key == element && std::strcmp(slot.text.c_str(), element) == 0)
        return slot.index;
    const int index = scanElements(element);
    if (index >= 0) {
        slot.key = element;
        slot.text = element;
        slot.index = index;
    }
    return index;
}

// Entries, like elements, are only ever appended: a found entry stays the one found.
int CJournal::findEntryIndex(int elementIndex, const char* entry) const
{
    CacheSlot& slot = m_entryCache[cacheSlotOf(entry, static_cast<std::size_t>(elementIndex), kCacheSlots)];
    if (slot.key == entry && slot.element == elementIndex && std::strcmp(slot.text.c_str(), entry) == 0)
        return slot.index;
    const int index = findEntryIndex(m_elements[static_cast<std::size_t>(elementIndex)], entry);
    if (index > 0) {
        slot.key = entry;
        slot.text = entry;
        slot.element = elementIndex;
        slot.index = index;
    }
    return index;
}

int CJournal::findEntryIndex(const JournalElement& element, std::string_view entry) const
{
    for (std::size_t i = 1; i < element.entries.size(); ++i)
        if (beginsWith(entry, element.entries[i].name))
            return static_cast<int>(i);
    return -1;
}

void CJournal::apply(int elementIndex, JournalOp op, const char* cacheKey, std::string_view entry, std::int32_t value)
{
    m_changed = true;
    JournalElement& element = m_elements[static_cast<std::size_t>(elementIndex)];
    JournalEntry& total = element.entries.front();
    const bool adding = op == JournalOp::Add;
    if (entry.empty()) {
        total.value = adding ? wrappingAdd(total.value, value) : value;
        return;
    }
    if (adding)
        total.value = wrappingAdd(total.value, value);
    const int found = cacheKey ? findEntryIndex(elementIndex, cacheKey) : findEntryIndex(element, entry);
    if (found > 0) {
        JournalEntry& named = element.entries[static_cast<std::size_t>(found)];
        named.value = adding ? wrappingAdd(named.value, value) : value;
    } else {
        element.entries.push_back(JournalEntry{ std::string(entry), value });
    }
}

int CJournal::update(JournalOp op, const char* element, const char* entry, std::int32_t value)
{
    const int index = findElementIndex(element);
    if (index < 0)
        return 0;
    if (op != JournalOp::Get)
        apply(index, op, entry, entry ? std::string_view(entry) : std::string_view(), value);
    return 1;
}

void CJournal::resolve(JournalMeter& meter) const
{
    meter.journal = this;
    meter.elementIndex = findElementIndex(meter.element);
    meter.entryIndex = -1;
    if (meter.elementIndex < 0)
        return;
    if (meter.entry == nullptr || *meter.entry == '\0')
        meter.entryIndex = 0;
    else
        meter.entryIndex = findEntryIndex(m_elements[static_cast<std::size_t>(meter.elementIndex)], meter.entry);
}

int CJournal::updateMeter(JournalOp op, JournalMeter& meter, std::int32_t value)
{
    if (meter.journal != this || meter.entryIndex < 0) {
        // Not found yet: the update by name makes the entry, and the meter then finds it.
        const int found = update(op, meter.element, meter.entry, value);
        resolve(meter);
        return found;
    }
    if (op == JournalOp::Get)
        return 1;
    m_changed = true;
    JournalElement& element = m_elements[static_cast<std::size_t>(meter.elementIndex)];
    const bool adding = op == JournalOp::Add;
    if (meter.entryIndex == 0 || adding)
        element.entries.front().value = adding ? wrappingAdd(element.entries.front().value, value) : value;
    if (meter.entryIndex > 0) {
        JournalEntry& named = element.entries[static_cast<std::size_t>(meter.entryIndex)];
        named.value = adding ? wrappingAdd(named.value, value) : value;
    }
    return 1;
}

const JournalElement* CJournal::find(const char* element) const
{
    const int index = findElementIndex(element);
    return index < 0 ? nullptr : &m_elements[static_cast<std::size_t>(index)];
}

std::int32_t CJournal::value(const char* element, const char* entry) const
{
    const JournalElement* found = find(element);
    if (found == nullptr)
        return 0;
    if (entry == nullptr || *entry == '\0')
        return found->total();
    const int index = findEntryIndex(static_cast<int>(found - m_elements.data()), entry);
    return index > 0 ? found->entries[static_cast<std::size_t>(index)].value : 0;
}

std::string CJournal::encode(std::int32_t journalVersion) const
{
    std::string out;
    CScrambleWriter writer(out, ScrambleKey::draw());
    writer.putText(identificationText());
    writer.putText(programVersionText());
    writer.putInt32(journalVersion);
    writer.putInt32(static_cast<std::int32_t>(m_elements.size()));
    for (const JournalElement& element : m_elements) {
        writer.putText(element.name);
        writer.putInt32(static_cast<std::int32_t>(element.entries.size()));
        for (const JournalEntry& entry : element.entries) {
            writer.putText(entry.name);   // the total's empty name is a length of 0
            writer.putInt32(entry.value);
        }
    }
    return out;
}

bool CJournal::save(const char* fileName)
{
    const bool raise = m_changed && !m_counted;
    const std::int32_t version = raise ? wrappingAdd(m_version, 1) : m_version;
    const std::string path = journalPath(fileName);
    if (!m_unread.keepBeforeSave(path))
        return false;
    if (!writeFileDurably(path, encode(version))) {
        logError("CJournal", "Cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    if (raise) {
        m_version = version;
        m_counted = true;
    }
    return true;
}

bool CJournal::load(const char* fileName)
{
    return loadFromPath(journalPath(fileName)) == JournalLoadResult::Loaded;
}

JournalLoadResult CJournal::loadFromPath(const std::string& path)
{
    const JournalLoadResult result = loadFile(path);
    if (result == JournalLoadResult::Loaded) {
        m_unread.forget(path);
        return result;
    }
    // A file there that gave no meters is kept until a save has put it aside.
    if (result != JournalLoadResult::Missing)
        m_unread.remember(path);
    return loadPreviousCopy(path) ? JournalLoadResult::Loaded : result;
}

JournalLoadResult CJournal::loadFile(const std::string& path)
{
    std::string bytes;
    if (readWholeFile(path, bytes))
        return loadFromBytes(bytes);
    if (errno == ENOENT)
        return JournalLoadResult::Missing;
    logError("CJournal", "Cannot read %s: %s", path.c_str(), std::strerror(errno));
    return JournalLoadResult::Damaged;
}

// The copy the last save replaced: a file that did not load (or vanished between the steps of a
// save) leaves the meters as they stood one save before, never at nothing.
bool CJournal::loadPreviousCopy(const std::string& path)
{
    const std::string previous = previousCopyPath(path);
    if (loadFile(previous) != JournalLoadResult::Loaded)
        return false;
    logError("CJournal", "%s did not load; using its last good copy %s", path.c_str(), previous.c_str());
    return true;
}

JournalLoadResult CJournal::loadFromBytes(std::string_view bytes)
{
    CScrambleReader reader(bytes);
    std::string identification;
    ParsedJournal parsed;
    std::int32_t count = 0;
    if (!reader.readHead() || !readText(reader, kMaxTextLength, identification)) {
        logError("CJournal", "Damaged journal file (byte %zu)", reader.offset());
        return JournalLoadResult::Damaged;
    }
    if (identification != identificationText())
        return JournalLoadResult::Foreign;
    if (!readText(reader, kMaxTextLength, parsed.versionText) || !reader.getInt32(parsed.version)
        || !reader.getInt32(count)) {
        logError("CJournal", "Damaged journal file (byte %zu)", reader.offset());
        return JournalLoadResult::Damaged;
    }
    if (count != static_cast<std::int32_t>(m_elements.size())) {
        logError("CJournal", "Incompatible file(%d)/registered(%d) elements", count, static_cast<int>(m_elements.size()));
        return JournalLoadResult::Incompatible;
    }
    if (!readElements(reader, m_elements, count, parsed)) {
        logError("CJournal", "Damaged journal file (byte %zu)", reader.offset());
        return JournalLoadResult::Damaged;
    }
    m_versionText = std::move(parsed.versionText);
    m_version = parsed.version;
    for (const ParsedElement& element : parsed.elements)
        for (const JournalEntry& entry : element.entries)
            apply(element.index, JournalOp::Set, nullptr, entry.name, entry.value);
    return JournalLoadResult::Loaded;
}
