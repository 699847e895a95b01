// Loads "Journal.dat" images of any content: a failed load leaves the meters exactly as they
// were, and a successful one survives a save and reload unchanged.
#include "engine/CEngine.h"
#include "journal/CJournal.h"

#include <cstdint>
#include <string>

namespace {

// The meters and the journal version; the version text is compared on its own, since a save
// writes the program's text rather than the one read.
std::string snapshot(const CJournal& journal)
{
    std::string out = std::to_string(journal.getVersion()) + '\n';
    for (const JournalElement& element : journal.elements()) {
        out += element.name;
        for (const JournalEntry& entry : element.entries)
            out += '[' + entry.name + ']' + std::to_string(entry.value);
        out += '\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool folderSet = [] {
        // A folder that cannot be made: the log lines of damaged inputs go nowhere.
        CEngine::get().setPlatformVariablesPath("/dev/null/torbelle-fuzz");
        return true;
    }();
    (void)folderSet;

    CJournal journal;
    journal.count("Game Plays", "Level1");
    journal.add("CashIn", 50);
    const std::string before = snapshot(journal);
    const std::string versionTextBefore = journal.getVersionText();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (journal.loadFromBytes(bytes) != JournalLoadResult::Loaded) {
        if (snapshot(journal) != before || journal.getVersionText() != versionTextBefore)
            __builtin_trap();
        return 0;
    }
    CJournal reloaded;
    reloaded.count("Game Plays", "Level1");
    reloaded.add("CashIn", 50);
    if (reloaded.loadFromBytes(journal.encode(journal.getVersion())) != JournalLoadResult::Loaded)
        __builtin_trap();
    if (snapshot(reloaded) != snapshot(journal) || reloaded.getVersionText() != CJournal::programVersionText())
        __builtin_trap();
    return 0;
}
