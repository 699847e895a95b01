// The journal: the machine's persistent meters, kept in memory and in the scrambled "Journal.dat".
#pragma once

#include "engine/CUnreadFiles.h"
#include "log/ErrorLog.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One counter of an element: the total (first, no name) or a named sub-entry.
struct JournalEntry {
    std::string name;
    std::int32_t value = 0;
};

/// A meter: its name and its entries, the total first, then sub-entries in creation order.
struct JournalElement {
    std::string name;
    std::vector<JournalEntry> entries;

    std::int32_t total() const { return entries.front().value; }
};

/// The meter operations; the numbers are those the journal has always used.
enum class JournalOp { Set = 0, Get = 2, Add = 3 };

/// What a load found; only Loaded changes the meters.
enum class JournalLoadResult {
    Loaded,
    Missing,       // no file
    Foreign,       // another product's identification text
    Incompatible,  // another number of elements
    Damaged,       // truncated, or a length or key outside what the journal ever writes
};

class CJournal;

/// A meter looked up once: the element and entry an update of these names counts on. The names
/// must outlive it (literals, the win plan's row names). Elements and entries are only ever
/// appended, so once found it stays the one found; until then (and in another journal) each
/// update looks the names up again, as an update by name would.
struct JournalMeter {
    const char* element = nullptr;
    const char* entry = nullptr;          // null or empty: the total
    const CJournal* journal = nullptr;    // the journal the indexes below belong to
    int elementIndex = -1;
    int entryIndex = -1;                  // 0: the total
};

/// The journal's file in the variables folder.
inline constexpr const char* kJournalFileName = "Journal.dat";

/// Whether a new journal starts with the game's 46 elements or with none.
enum class JournalSetup { GameElements, Empty };

class CJournal {
public:
    /// The one process-wide journal, with the game's elements registered.
    static CJournal& get();

    explicit CJournal(JournalSetup setup = JournalSetup::GameElements);

    /// Adds an element with a total of 0. Refused for a null or empty name, or when a registered
    /// element's name begins with name.
    bool registerElement(const char* name);

    /// The one meter operation: 1 when an element's name begins the given name (the first in
    /// registration order), 0 (and nothing changed) otherwise. A null or empty entry means the
    /// total; a named entry is matched the same way among the named sub-entries and created on
    /// first use. Add also adds to the total, so a total is the sum of everything added.
    int update(JournalOp op, const char* element, const char* entry, std::int32_t value);

    /// update() of the meter's names, without the lookups once they have found the meter; an
    /// addition to a found meter is inline.
    int update(JournalOp op, JournalMeter& meter, std::int32_t value);
    bool count(JournalMeter& meter) { return update(JournalOp::Add, meter, 1) != 0; }
    bool add(JournalMeter& meter, std::int32_t amount) { return update(JournalOp::Add, meter, amount) != 0; }

    /// Adds 1 to the total / to the entry.
    bool count(const char* element) { return update(JournalOp::Add, element, nullptr, 1) != 0; }
    bool count(const char* element, const char* entry) { return update(JournalOp::Add, element, entry, 1) != 0; }
    /// Adds amount to the entry / to the total.
    bool add(const char* element, const char* entry, std::int32_t amount) { return update(JournalOp::Add, element, entry, amount) != 0; }
    bool add(const char* element, std::int32_t amount) { return update(JournalOp::Add, element, nullptr, amount) != 0; }

    /// The element an update of that name counts on; null when none (the get operation).
    const JournalElement* find(const char* element) const;
    /// The total, or the entry an update would count on; 0 when there is none.
    std::int32_t value(const char* element, const char* entry = nullptr) const;

    /// Reads "Journal.dat" (or fileName) from the variables folder; true when the meters came from it.
    bool load(const char* fileName = nullptr);
    /// Writes the whole journal to "Journal.dat" (or fileName) in the variables folder, durably.
    /// A file there that did not load is first kept aside under a dated name (one log line
    /// naming both); when it cannot be kept, nothing is written and the result is false.
    bool save(const char* fileName = nullptr);

    /// Loads from a file given by its full path (the meters tool reads other folders with this).
    /// A file that is there but gives no meters is remembered for the keeping aside above; when
    /// the file gives none, its last good copy beside it is loaded instead, with one log line.
    JournalLoadResult loadFromPath(const std::string& path);
    /// Parses a whole file image; on anything but Loaded the journal is untouched.
    JournalLoadResult loadFromBytes(std::string_view bytes);
    /// The file image save() would write with the given journal version, under a fresh key.
    std::string encode(std::int32_t journalVersion) const;

    const std::vector<JournalElement>& elements() const { return m_elements; }
    std::int32_t getVersion() const { return m_version; }
    /// The program version text of the file last loaded (empty before any load).
    const std::string& getVersionText() const { return m_versionText; }
    bool isChanged() const { return m_changed; }

    /// The text that marks a file as this product's journal.
    static const char* identificationText();
    /// This program's version, written into every file saved ("%ld.%ld.%ld.%ld").
    static const char* programVersionText();

private:
    struct CacheSlot {
        const char* key = nullptr;   // the caller's pointer; the copy below proves the text is the same
        std::string text;
        int element = -1;            // entry slots: the element the entry belongs to
        int index = -1;
    };
    static constexpr std::size_t kCacheSlots = 256;

    JournalLoadResult loadFile(const std::string& path);
    bool loadPreviousCopy(const std::string& path);
    int findElementIndex(const char* element) const;
    int scanElements(std::string_view element) const;
    int findEntryIndex(int elementIndex, const char* entry) const;
    int findEntryIndex(const JournalElement& element, std::string_view entry) const;
    void resolve(JournalMeter& meter) const;
    /// Any operation on a meter, looking it up first while it has not been found.
    int updateMeter(JournalOp op, JournalMeter& meter, std::int32_t value);
    void apply(int elementIndex, JournalOp op, const char* cacheKey, std::string_view entry, std::int32_t value);

    std::vector<JournalElement> m_elements;
    std::int32_t m_version = 0;
    std::string m_versionText;
    bool m_changed = false;
    bool m_counted = false;
    CUnreadFiles m_unread{"CJournal", logError};   // files that gave no meters, until kept aside
    // Names to elements and entries, by the caller's pointer: the game passes the same literals
    // over and over. Each slot keeps a copy of the text, so a reused buffer is looked up afresh.
    mutable std::array<CacheSlot, kCacheSlots> m_elementCache;
    mutable std::array<CacheSlot, kCacheSlots> m_entryCache;
};

inline int CJournal::update(JournalOp op, JournalMeter& meter, std::int32_t value)
{
    if (op != JournalOp::Add || meter.journal != this || meter.entryIndex < 0)
        return updateMeter(op, meter, value);
    // Meters wrap at 32 bits, as the file holds them.
    const auto add = [value](std::int32_t& counter) {
        counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(value));
    };
    m_changed = true;
    JournalElement& element = m_elements[static_cast<std::size_t>(meter.elementIndex)];
    add(element.entries.front().value);
    if (meter.entryIndex > 0)
        add(element.entries[static_cast<std::size_t>(meter.entryIndex)].value);
    return 1;
}
