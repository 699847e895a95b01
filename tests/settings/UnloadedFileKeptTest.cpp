// A stored file that did not load is never lost: the first save over it keeps it aside under a
// dated name, says so in one log line, and writes a new file that loads.
#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "engine/FileScramble.h"
#include "journal/CJournal.h"
#include "settings/CGameSettings.h"
#include "settings/CSavedVariables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One store as the game drives it: load from the variables folder, count something, save; and
// whether a file image is one the store accepts.
struct Store {
    // Name inside the variables folder. It is also the start of the name a kept file gets, which
    // is how keptFiles finds it.
    const char* file;
    // Builds a fresh store object on each call, so what one run knows of an earlier one comes from
    // disk. The result is that of the save; a failed load is not reported here.
    std::function<bool()> loadThenSave;
    // Holds after one run that started from nothing. A second run counts further (the journal goes
    // from 50 to 100), so it must be asked before that.
    std::function<bool(const std::string&)> accepts;
};

bool journalLoadThenSave()
{
    CJournal journal;
    journal.load();
    journal.add("CashIn", 50);
    return journal.save();
}

bool journalAccepts(const std::string& bytes)
{
    CJournal journal;
    // The exact 50 also shows that nothing of the refused file leaked in: a journal that had taken
    // over 1000000 pence would now hold 1000050.
    return journal.loadFromBytes(bytes) == JournalLoadResult::Loaded && journal.value("CashIn") == 50;
}

bool settingsLoadThenSave()
{
    CGameSettings settings;
    settings.load();
    settings.add("Game", 3.0f);
    return settings.save();
}

bool settingsAccepts(const std::string& bytes)
{
    CGameSettings settings;
    return settings.loadFromBytes(bytes) && settings.value("Game") == 3.0f;
}

// Shared by every CSavedVariables in these tests: loads fill it and saves write it out. It
// outlives the store objects, so a value left by one run is still there in the next unless it is
// overwritten.
std::int32_t gSavedWords[kGameSaveBytes / 4];

bool savedLoadThenSave()
{
    CSavedVariables saved;
    saved.addBlock(gSavedWords, sizeof gSavedWords);
    saved.loadSaved();
    // Set after the load, which would otherwise overwrite it with the file's words.
    gSavedWords[0] = 9;
    return saved.saveSaved();
}

bool savedAccepts(const std::string& bytes)
{
    // The size is compared first, so an empty image is never indexed. The low byte of the word 9
    // comes first on a little-endian machine, which this check relies on.
    return bytes.size() == kGameSaveBytes && bytes[0] == 9;
}

const Store kJournal { kJournalFileName, journalLoadThenSave, journalAccepts };
const Store kSettings { kGameSettingsFileName, settingsLoadThenSave, settingsAccepts };
const Store kSaved { kSaveFileName, savedLoadThenSave, savedAccepts };

// A journal of a million pence in, as a machine would have after years of play.
std::string journalWithCashIn(std::int32_t pence)
{
    CJournal journal;
    journal.add("CashIn", pence);
    return journal.encode(7);
}

// Builds a settings image by hand: a 32-byte tag padded with zeros, then 4096 zero bytes of
// values, all put through the scrambling writer, which appends to out. Choosing the tag allows an
// image that is well formed except for its name.
std::string settingsTagged(const char* tag)
{
    std::string out;
    CScrambleWriter writer(out, ScrambleKey::draw());
    char bytes[32] = {};
    // Copies at most 31 characters, so the last byte stays zero from the initialiser and the tag
    // is terminated whatever its length.
    std::strncpy(bytes, tag, sizeof bytes - 1);
    writer.putBytes(bytes, sizeof bytes);
    const std::string values(4096, '\0');
    writer.putBytes(values.data(), values.size());
    return out;
}

// The journal with one bit of its identification text flipped: another product's file to the
// loader, and a machine's whole books to the operator.
std::string journalWithFlippedBit()
{
    std::string bytes = journalWithCashIn(1000000);
    // The text sits behind a key of varying length, so its place has to be worked out: a 16-byte
    // key puts the flipped byte at 8 + 16 + 4 + 3 = 31. The cast stops a length above 127 from
    // turning negative where char is signed.
    const std::size_t keyLength = static_cast<unsigned char>(bytes[4]);
    bytes[8 + keyLength + 4 + 3] ^= 0x01;   // a byte inside the identification text
    return bytes;
}

// Points the engine at an empty folder for each test and puts the old path back afterwards. The
// stores find their files through that path, so the tests never touch real ones.
class UnloadedFileKeptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart. Tests in one process
        // share the name, so leftovers are removed before the folder is made.
        m_folder = fs::temp_directory_path() / ("unloaded-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The engine object is shared by the whole test program; without restoring this, later
        // tests would write into a deleted folder.
        m_previousPath = CEngine::get().getPlatformVariablesPath();
        CEngine::get().setPlatformVariablesPath(m_folder.string());
    }
    void TearDown() override
    {
        CEngine::get().setPlatformVariablesPath(m_previousPath);
        fs::remove_all(m_folder);
    }

    // Lists the files set aside for one store. The rfind from position 0 is a starts-with test, so
    // the dated ending can be anything. Order is whatever the directory gives, so callers check
    // the size before using the first entry.
    std::vector<fs::path> keptFiles(const char* file) const
    {
        std::vector<fs::path> kept;
        const std::string prefix = std::string(file) + ".unread-";
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                kept.push_back(entry.path());
        return kept;
    }
    std::string logText() const
    {
        // The result of the read is dropped, so a log that was never written counts as empty text
        // and not as an error.
        std::string text;
        readWholeFile((m_folder / "output" / "error.txt").string(), text);
        return text;
    }
    // Empties the folder but leaves it standing, the log included. Each case then counts only its
    // own kept files and reads only its own log lines.
    void clear() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            fs::remove_all(entry.path());
    }

    fs::path m_folder;
    std::string m_previousPath;
};

} // namespace

TEST_F(UnloadedFileKeptTest, FileThatDidNotLoadIsKeptBeforeTheFirstSave)
{
    struct Case { const Store* store; const char* what; std::string bytes; };
    std::string shortJournal = journalWithCashIn(1000000);
    // Drops the last three bytes, so the start of the journal is intact and only its end is
    // missing.
    shortJournal.resize(shortJournal.size() - 3);
    std::string shortSettings = settingsTagged("Torbelle");
    shortSettings.resize(100);
    const Case cases[] = {
        { &kJournal,  "foreign: one bit flipped", journalWithFlippedBit() },
        { &kJournal,  "cut short",                shortJournal },
        { &kJournal,  "empty",                    "" },
        { &kJournal,  "45 elements",              [] {
              // Starting from an empty setup leaves the count to the loop alone: Meter0# to
              // Meter44#. The image is encoded properly, so it is the number of elements that the
              // loader turns down.
              CJournal journal(JournalSetup::Empty);
              for (int i = 0; i < 45; ++i)
                  journal.registerElement(("Meter" + std::to_string(i) + "#").c_str());
              return journal.encode(1);
          }() },
        { &kSettings, "empty",                    "" },
        { &kSettings, "short",                    shortSettings },
        { &kSettings, "wrong tag",                settingsTagged("Torbellf") },
        { &kSaved,    "longer than the blocks",   std::string(300, '\x01') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store->file) + ", " + c.what);
        clear();
        const fs::path path = m_folder / c.store->file;
        ASSERT_TRUE(writeFileDurably(path.string(), c.bytes));

        EXPECT_TRUE(c.store->loadThenSave());
        const std::vector<fs::path> kept = keptFiles(c.store->file);
        // Fatal on purpose, since the next lines use kept[0].
        ASSERT_EQ(kept.size(), 1u);
        std::string keptBytes;
        ASSERT_TRUE(readWholeFile(kept[0].string(), keptBytes));
        EXPECT_EQ(keptBytes, c.bytes) << "the kept file holds what the machine had, byte for byte";
        const std::string log = logText();
        EXPECT_NE(log.find(path.string() + " did not load; kept it as " + kept[0].string()), std::string::npos) << log;
        std::string saved;
        ASSERT_TRUE(readWholeFile(path.string(), saved));
        EXPECT_TRUE(c.store->accepts(saved)) << "the new file loads";

        // This run finds the file written by the first one, which loads, so the count of kept
        // files stays at one instead of growing with each save.
        EXPECT_TRUE(c.store->loadThenSave());
        EXPECT_EQ(keptFiles(c.store->file).size(), 1u) << "a file that loaded is saved over as usual";
    }
}

TEST_F(UnloadedFileKeptTest, FileThatLoadedOrWasMissingIsSavedOverAsUsual)
{
    for (const Store* store : { &kJournal, &kSettings, &kSaved }) {
        SCOPED_TRACE(store->file);
        clear();
        EXPECT_TRUE(store->loadThenSave());   // missing
        EXPECT_TRUE(store->loadThenSave());   // loaded
        EXPECT_TRUE(keptFiles(store->file).empty());
        // Neither run may log anything: a missing file is a normal first start, not a failed load.
        EXPECT_EQ(logText(), "");
    }
}

TEST_F(UnloadedFileKeptTest, UnreadableFileIsKeptAndOneThatCannotBeKeptIsNotSavedOver)
{
    for (const Store* store : { &kJournal, &kSettings, &kSaved }) {
        SCOPED_TRACE(store->file);
        clear();
        const fs::path path = m_folder / store->file;
        // A FIFO reads as nothing (without waiting for a writer) and can be kept by its name.
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        EXPECT_TRUE(store->loadThenSave());
        const std::vector<fs::path> kept = keptFiles(store->file);
        ASSERT_EQ(kept.size(), 1u);
        // Still a FIFO, so the entry itself was moved to the new name; a copy of what it reads as
        // would be an empty regular file.
        EXPECT_TRUE(fs::is_fifo(kept[0]));
        EXPECT_TRUE(fs::is_regular_file(path));

        // A folder in the file's place can be neither read nor kept: the save leaves it alone.
        clear();
        // The inner folder acts as a witness: if the save cleared or replaced what stands at the
        // path, it would be gone at the check below.
        fs::create_directories(path / "inside");
        EXPECT_FALSE(store->loadThenSave());
        EXPECT_TRUE(fs::exists(path / "inside"));
        EXPECT_TRUE(keptFiles(store->file).empty());
        EXPECT_NE(logText().find(path.string() + " did not load and cannot be kept aside"), std::string::npos) << logText();
    }
}

TEST_F(UnloadedFileKeptTest, FileThatDidNotLoadStaysRememberedWhileTheStoreLoadsAnother)
{
    // Lies inside the test folder, but keptFiles does not descend into subfolders and the name
    // does not match its prefix, so it cannot disturb the count.
    const fs::path other = m_folder / "other";
    fs::create_directories(other);
    const std::string foreign = journalWithFlippedBit();
    const std::string longSave(300, '\x01');
    struct Case {
        const char* file;
        std::string bytes;
        std::function<bool(const std::string& path, const std::string& otherPath)> loadBothThenSave;
    };
    const Case cases[] = {
        { kJournalFileName, foreign, [](const std::string& path, const std::string& otherPath) {
              CJournal journal;
              journal.loadFromPath(path);
              // The order matters: a store that remembered only its latest load would now think
              // all was well and save over the first file. The save takes no path and goes to the
              // variables folder, which is where the first file lies.
              journal.loadFromPath(otherPath);   // loads
              return journal.save();
          } },
        { kSaveFileName, longSave, [](const std::string& path, const std::string& otherPath) {
              CSavedVariables saved;
              saved.addBlock(gSavedWords, sizeof gSavedWords);
              saved.loadSavedFrom(path);
              saved.loadSavedFrom(otherPath);   // loads
              return saved.saveSavedTo(path);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = m_folder / c.file;
        ASSERT_TRUE(writeFileDurably(path.string(), c.bytes));
        const fs::path good = other / c.file;
        // Compares pointers, not text, which works because the case took its name from the same
        // constant. The other store gets a file of exactly kGameSaveBytes zeros, a length it
        // loads.
        ASSERT_TRUE(writeFileDurably(good.string(), c.file == kJournalFileName ? journalWithCashIn(5) : std::string(kGameSaveBytes, '\0')));

        EXPECT_TRUE(c.loadBothThenSave(path.string(), good.string()));
        const std::vector<fs::path> kept = keptFiles(c.file);
        ASSERT_EQ(kept.size(), 1u);
        std::string keptBytes;
        ASSERT_TRUE(readWholeFile(kept[0].string(), keptBytes));
        EXPECT_EQ(keptBytes, c.bytes);
    }
}

namespace {

// A store that counts one step per run, and the steps a file image holds (-1: none it accepts).
struct CountingStore {
    const char* file;
    // Drops the save's result, because the test judges each run by what is then on disk.
    std::function<void()> countOne;
    std::function<int(const std::string&)> counted;
};

const CountingStore kCountingStores[] = {
    { kJournalFileName,
      [] { CJournal journal; journal.load(); journal.add("CashIn", 1); journal.save(); },
      [](const std::string& bytes) {
          CJournal journal;
          return journal.loadFromBytes(bytes) == JournalLoadResult::Loaded ? journal.value("CashIn") : -1;
      } },
    { kGameSettingsFileName,
      [] { CGameSettings settings; settings.load(); settings.add("Game", 1.0f); settings.save(); },
      [](const std::string& bytes) {
          CGameSettings settings;
          return settings.loadFromBytes(bytes) ? static_cast<int>(settings.value("Game")) : -1;
      } },
    { kSaveFileName,
      [] {
          // The array still holds the last run's count. Without this, a load that failed would
          // count on from memory and look just like a fallback on the good copy.
          std::fill(std::begin(gSavedWords), std::end(gSavedWords), 0);
          CSavedVariables saved;
          saved.addBlock(gSavedWords, sizeof gSavedWords);
          saved.loadSaved();
          ++gSavedWords[0];
          saved.saveSaved();
      },
      [](const std::string& bytes) {
          // Stays -1 for an image of the wrong length, so "bad" reads as refused and not as a
          // count.
          std::int32_t first = -1;
          if (bytes.size() == kGameSaveBytes)
              std::memcpy(&first, bytes.data(), sizeof first);
          return first;
      } },
};

} // namespace

TEST_F(UnloadedFileKeptTest, AFileThatDoesNotLoadFallsBackOnItsLastGoodCopyWhichItNeverReplaces)
{
    for (const CountingStore& store : kCountingStores) {
        SCOPED_TRACE(store.file);
        clear();
        const std::string path = (m_folder / store.file).string();
        // Gives -1 both for a file that cannot be read and for one the store refuses, so neither
        // can pass for a count.
        const auto countedIn = [&](const std::string& file) {
            std::string bytes;
            return readWholeFile(file, bytes) ? store.counted(bytes) : -1;
        };
        store.countOne();
        store.countOne();
        ASSERT_EQ(countedIn(path), 2);
        ASSERT_EQ(countedIn(previousCopyPath(path)), 1) << "the replaced file stays as the last good copy";

        // The durable write keeps the file it replaces as the copy, so the 2 moves there before
        // "bad" takes its place. A plain overwrite would leave the copy at 1 and the next count at
        // 2.
        ASSERT_TRUE(writeFileDurably(path, "bad"));   // now the copy holds 2
        // Removed so that the log line looked for below must come from the next run.
        fs::remove(m_folder / "output" / "error.txt");
        store.countOne();
        EXPECT_EQ(countedIn(path), 3) << "counted on from the last good copy";
        EXPECT_EQ(countedIn(previousCopyPath(path)), 2) << "the file that did not load never became the copy";
        ASSERT_EQ(keptFiles(store.file).size(), 1u);
        std::string kept;
        ASSERT_TRUE(readWholeFile(keptFiles(store.file)[0].string(), kept));
        EXPECT_EQ(kept, "bad");
        EXPECT_NE(logText().find(path + " did not load; using its last good copy " + previousCopyPath(path)),
                  std::string::npos) << logText();

        // A file gone between the steps of a save is no fresh start either.
        fs::remove(path);
        store.countOne();
        // A fresh start would give 1 here.
        EXPECT_EQ(countedIn(path), 3) << "counted on from the copy of 2";
    }
}
