// The journal's meters, its lookup rules and "Journal.dat", checked against an encoder and a
// decoder written here straight from the file layout.
#include "journal/CJournal.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The elements in the order the file must hold them, written out independently of the program.
const char* const kExpectedElements[] = {
    "Game Launches", "Game Exits", "Total Game Plays", "InCredit Duration", "Attract Duration",
    "Game Plays", "Winning Game", "Reel Winning Game", "Feature Winning Game", "Losing Game",
    "CashGrab", "LootShoot", "Torbelle", "ReelWins", "CashIn", "CashOut",
    "Hold-3OnAPair[Offer]", "Hold-3OnAPair[Taken]", "Hold-OnWin[Offer]", "Hold-OnWin[Taken]",
    "Hold-AfterNudge[Offer]", "Hold-AfterNudge[Taken]", "ReelWin-Straight[Offer]",
    "ReelWin-Straight[Taken]", "ReelWin-DropIn[Offer]", "ReelWin-DropIn[Taken]",
    "ReelWin-Nudgable[Offer]", "ReelWin-Nudgable[Taken]", "ReelWin-Nudgable[Taken-Higher]",
    "ReelWin-Nudgable[Taken-Lower]", "TrailWin-Hold[Offer]", "TrailWin-Hold[Taken]",
    "TrailWin-Nudge[Offer]", "TrailWin-Nudge[Taken]", "TrailWin-DropIn[Offer]",
    "TrailWin-DropIn[Taken]", "TrailWin-[Error]", "Nudges-Bonus[Offer]", "Nudges-Bonus[Taken]",
    "ReelWin-[Error]", "Feature-[Error]", "Invalid GameWin", "FindPosition[Failed]", "TrailBonus",
    "RemainingCash", "Gamble",
};

// --- An independent encoder and decoder of the layout ---------------------------------------

struct FileEntry {
    // The defaults allow short rows: { "Win", 2 } is a plain entry, and { "", 5, -3 } stores -3 as
    // the length of an empty name.
    FileEntry(std::string entryName = {}, std::int32_t entryValue = 0, std::optional<std::int32_t> length = {})
        : name(std::move(entryName)), value(entryValue), nameLength(length) {}
    std::string name;             // empty: the total
    std::int32_t value = 0;
    std::optional<std::int32_t> nameLength;   // written instead of name.size() when set
};
// One element of the file with its entries in file order. The total is an ordinary entry with an
// empty name, so it can stand at any place in the list.
struct FileElement {
    FileElement(std::string elementName = {}, std::vector<FileEntry> elementEntries = {})
        : name(std::move(elementName)), entries(std::move(elementEntries)) {}
    std::string name;
    std::vector<FileEntry> entries;
    std::optional<std::int32_t> entryCount;   // written instead of entries.size() when set
};
struct FileImage {
    std::uint32_t position = 5;
    std::uint32_t keyLength = 40;
    std::string identification = CJournal::identificationText();
    std::optional<std::int32_t> identificationLength;
    std::string versionText = "9.8.7.6";
    std::int32_t version = 12;
    std::optional<std::int32_t> elementCount;
    std::vector<FileElement> elements;
};

// Low byte first: 12 becomes 0C 00 00 00, and -3, cast to unsigned by the caller, becomes FD FF FF
// FF.
void putLittleEndian(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint32_t getLittleEndian(const std::string& in, std::size_t at)
{
    std::uint32_t value = 0;
    // Going through unsigned char stops a byte such as 0xFF from being sign-extended over the
    // higher bytes. at() throws when the data ends early, which fails the test instead of reading
    // past the end.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in.at(at + i))) << (8 * i);
    return value;
}

// Builds the body as plain bytes first, then writes position, key length and key in the clear,
// followed by the body with a key byte added to each of its bytes.
std::string encodeImage(const FileImage& image)
{
    std::string plain;
    // Writes the length and then the characters, with no terminator. An override changes the
    // length alone, so a reader that believes it runs into the fields that follow.
    auto text = [&plain](const std::string& t, std::optional<std::int32_t> length) {
        putLittleEndian(plain, static_cast<std::uint32_t>(length.value_or(static_cast<std::int32_t>(t.size()))));
        plain += t;
    };
    text(image.identification, image.identificationLength);
    text(image.versionText, std::nullopt);
    putLittleEndian(plain, static_cast<std::uint32_t>(image.version));
    putLittleEndian(plain, static_cast<std::uint32_t>(image.elementCount.value_or(static_cast<std::int32_t>(image.elements.size()))));
    for (const FileElement& element : image.elements) {
        text(element.name, std::nullopt);
        putLittleEndian(plain, static_cast<std::uint32_t>(element.entryCount.value_or(static_cast<std::int32_t>(element.entries.size()))));
        for (const FileEntry& entry : element.entries) {
            text(entry.name, entry.nameLength);
            putLittleEndian(plain, static_cast<std::uint32_t>(entry.value));
        }
    }
    std::string file;
    putLittleEndian(file, image.position);
    putLittleEndian(file, image.keyLength);
    std::string key;
    // A fixed key keeps the encoded file the same from run to run. Its bytes wrap at 256: index 0
    // gives 11, index 1 gives 48 and index 7 gives 270 - 256 = 14.
    for (std::uint32_t i = 0; i < image.keyLength; ++i)
        key.push_back(static_cast<char>(i * 37 + 11));
    file += key;
    std::uint32_t p = image.position;
    for (char c : plain) {
        // The sum wraps at 256: 0xF0 with key byte 0x30 is stored as 0x20. The modulus on the
        // index lets the encoder write a position at or past the key's end, which one damage case
        // needs, without reading outside the key.
        file.push_back(static_cast<char>(static_cast<unsigned char>(c) + static_cast<unsigned char>(key[p % image.keyLength])));
        p = (p + 1) % image.keyLength;
    }
    return file;
}

// Unscrambles a whole file and reads it back field by field.
FileImage decodeFile(const std::string& file)
{
    // Position and key length are the first eight bytes and the key follows them. The scrambled
    // body runs from there to the end of the file.
    FileImage image;
    image.position = getLittleEndian(file, 0);
    image.keyLength = getLittleEndian(file, 4);
    const std::string key = file.substr(8, image.keyLength);
    std::string plain;
    std::uint32_t p = image.position;
    for (std::size_t i = 8 + image.keyLength; i < file.size(); ++i) {
        // Undoes the encoder's sum, wrapping the same way: 0x20 less 0x30 is 0xF0 again. The first
        // index is used without a modulus, so the file's position has to be below its key length.
        plain.push_back(static_cast<char>(static_cast<unsigned char>(file[i]) - static_cast<unsigned char>(key[p])));
        p = (p + 1) % image.keyLength;
    }
    std::size_t at = 0;
    // int32 and text both move the shared offset, so the calls below must follow the file's field
    // order exactly.
    auto int32 = [&] { const auto v = static_cast<std::int32_t>(getLittleEndian(plain, at)); at += 4; return v; };
    // A negative length is read as an empty name, which makes the entry the total. The offset
    // moves by the characters really taken, since substr stops at the end of the data.
    auto text = [&] { const std::int32_t n = int32(); std::string t = plain.substr(at, static_cast<std::size_t>(std::max(n, 0))); at += t.size(); return t; };
    image.identification = text();
    image.versionText = text();
    image.version = int32();
    image.elementCount = int32();
    for (std::int32_t e = 0; e < *image.elementCount; ++e) {
        FileElement element;
        element.name = text();
        const std::int32_t entries = int32();
        for (std::int32_t i = 0; i < entries; ++i) {
            FileEntry entry;
            entry.name = text();
            entry.value = int32();
            element.entries.push_back(entry);
        }
        image.elements.push_back(element);
    }
    // Bytes left over would mean that a count or length in the file is wrong. EXPECT is used
    // because ASSERT cannot return from a function that gives back a value.
    EXPECT_EQ(at, plain.size()) << "bytes after the last element";
    return image;
}

// The game's elements, each with only its total.
FileImage standardImage()
{
    // Header fields keep the defaults of FileImage, so the result is a complete, loadable file for
    // a test to alter.
    FileImage image;
    for (const char* name : kExpectedElements)
        image.elements.push_back(FileElement{ name, { FileEntry{ "", 0 } } });
    return image;
}

FileElement& elementOf(FileImage& image, const std::string& name)
{
    // Looks for the exact name, unlike the journal's own prefix lookup. If there is none, the test
    // fails but still gets the first element, so the reference stays valid; the image must
    // therefore not be empty.
    for (FileElement& element : image.elements)
        if (element.name == name)
            return element;
    ADD_FAILURE() << "no element " << name;
    return image.elements.front();
}

// Every element, total and sub-entry as one comparable text.
std::string snapshot(const CJournal& journal)
{
    std::ostringstream out;
    // The version and its text are part of the comparison, so a refused load that had changed
    // nothing but the header would still be noticed.
    out << "v" << journal.getVersion() << " '" << journal.getVersionText() << "'\n";
    for (const JournalElement& element : journal.elements()) {
        out << element.name;
        for (const JournalEntry& entry : element.entries)
            out << " [" << entry.name << "]=" << entry.value;
        out << '\n';
    }
    return out.str();
}

// A journal with sub-entries in several elements, as a few plays leave it.
void playSomeGames(CJournal& journal)
{
    journal.count("Game Launches");
    // These three calls leave a total of 3, with "Level2" at 2 and "Level0" at 1. The entries stay
    // in order of first use, which SavedFileDecodesIndependently relies on.
    journal.count("Game Plays", "Level2");
    journal.count("Game Plays", "Level0");
    journal.count("Game Plays", "Level2");
    journal.add("CashIn", 150);
    journal.add("ReelWins", "Melon", 400);
    journal.add("RemainingCash", "Neg", -20);
    journal.add("Gamble", "Exchange#1", 1);
}

// Gives each test an empty folder of its own and points the engine's platform variables path at
// it, which is where save() and load() find their files.
class CJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_folder = fs::temp_directory_path() / ("journal-test-" + std::to_string(::getpid()));
        // An interrupted run with the same process id may have left files behind, and an old
        // Journal.dat would break the tests that expect none.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        CEngine::get().setPlatformVariablesPath(m_folder.string());
    }
    void TearDown() override
    {
        // The path is an engine-wide setting, so it must not go on naming a folder that is about
        // to be removed.
        CEngine::get().setPlatformVariablesPath("");
        fs::remove_all(m_folder);
    }
    std::string readJournalFile(const char* name = "Journal.dat") const
    {
        std::string bytes;
        EXPECT_TRUE(readWholeFile((m_folder / name).string(), bytes));
        return bytes;
    }
    void writeJournalFile(const std::string& bytes) const
    {
        // A failed ASSERT ends this helper but not the calling test, whose later load would then
        // report the missing file.
        ASSERT_TRUE(writeFileDurably((m_folder / "Journal.dat").string(), bytes));
    }

    fs::path m_folder;
};

} // namespace

TEST(CJournalMeterTest, RegistersOnlyNamesNoElementBeginsWith)
{
    // Starts without the game's elements, so the refusals below come from names registered in this
    // test.
    CJournal journal(JournalSetup::Empty);
    ASSERT_TRUE(journal.registerElement("CashIn"));
    struct Case { const char* name; bool registered; };
    const Case cases[] = {
        { nullptr,    false },
        { "",         false },
        { "Cash",     false },   // "CashIn" begins with it
        { "CashIn",   false },
        { "CashInX",  true  },   // begins with "CashIn", which the rule allows
        { "Gamble",   true  },
        { "G",        false },
    };
    // The rows share one journal, so their order counts: "G" is refused because "Gamble" was
    // registered one row earlier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(journal.registerElement(c.name), c.registered);
    }
    // "CashIn", "CashInX" and "Gamble": the refused names added nothing.
    EXPECT_EQ(journal.elements().size(), 3u);
}

TEST(CJournalMeterTest, GameElementsAreRegisteredInFileOrder)
{
    const CJournal journal;
    // ASSERT, because the loop indexes kExpectedElements by the journal's size.
    ASSERT_EQ(journal.elements().size(), std::size(kExpectedElements));
    for (std::size_t i = 0; i < journal.elements().size(); ++i) {
        EXPECT_EQ(journal.elements()[i].name, kExpectedElements[i]);
        // The one entry is the total; sub-entries appear when they are first written.
        EXPECT_EQ(journal.elements()[i].entries.size(), 1u);
    }
}

TEST(CJournalMeterTest, UpdatesFindElementsAndEntriesByPrefix)
{
    // The first line of fields is the call and the second its outcome: update's return value, then
    // one meter to read back. Rows build on each other. The total of "Game Plays" goes 1, 2, 3,
    // then 4 with the new "Level" entry and 9 after the plain 5, and the two rows that find no
    // element leave it at 9.
    struct Case {
        JournalOp op; const char* element; const char* entry; std::int32_t amount;
        int found; const char* checkElement; const char* checkEntry; std::int32_t expected;
    };
    // Applied in order to one fresh journal.
    const Case cases[] = {
        { JournalOp::Add, "Game Plays",        "Level2",   1, 1, "Game Plays", "Level2",    1 },
        { JournalOp::Add, "Game Plays",        "Level2",   1, 1, "Game Plays", nullptr,     2 },
        { JournalOp::Add, "Game Plays, later", "Level2!",  1, 1, "Game Plays", "Level2",    3 },   // both names by prefix
        { JournalOp::Add, "Game Plays",        "Level",    1, 1, "Game Plays", "Level",     1 },   // "Level2" does not begin "Level"
        { JournalOp::Add, "Game Plays",        nullptr,    5, 1, "Game Plays", nullptr,     9 },
        { JournalOp::Add, "Game Play",         "Level2",   1, 0, "Game Plays", nullptr,     9 },   // too short to match
        { JournalOp::Add, "Nothing here",      nullptr,    1, 0, "Game Plays", nullptr,     9 },
        { JournalOp::Set, "CashIn",            nullptr,  250, 1, "CashIn",     nullptr,   250 },
        { JournalOp::Add, "CashIn",            "",        50, 1, "CashIn",     nullptr,   300 },   // empty entry = total
        { JournalOp::Set, "ReelWins",          "Bell",    70, 1, "ReelWins",   "Bell",     70 },
        { JournalOp::Set, "ReelWins",          "Bell",    70, 1, "ReelWins",   nullptr,     0 },   // set leaves the total
        { JournalOp::Add, "ReelWins",          "Bell",   -20, 1, "ReelWins",   "Bell",     50 },
        { JournalOp::Get, "ReelWins",          "Bell",   999, 1, "ReelWins",   "Bell",     50 },
        { JournalOp::Add, "RemainingCash",     "Neg",     -3, 1, "RemainingCash", nullptr, -3 },
        { JournalOp::Add, "RemainingCash",     "Neg[Feature]", -4, 1, "RemainingCash", "Neg", -7 },   // counts on "Neg"
        { JournalOp::Add, "CashOut",           nullptr, INT32_MAX, 1, "CashOut", nullptr, INT32_MAX },
        { JournalOp::Add, "CashOut",           nullptr,    2, 1, "CashOut",    nullptr, INT32_MIN + 1 },   // wraps as the file's 32 bits do
    };
    CJournal journal;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " / " + (c.entry ? c.entry : "(total)"));
        // The result is 1 when the element was found, whatever the operation. Get also returns 1
        // and ignores its amount, so the 999 must not show up in the value.
        EXPECT_EQ(journal.update(c.op, c.element, c.entry, c.amount), c.found);
        EXPECT_EQ(journal.value(c.checkElement, c.checkEntry), c.expected);
    }
    // The total and "Bell": setting, adding and getting all used the same entry.
    EXPECT_EQ(journal.find("ReelWins")->entries.size(), 2u);
}

TEST(CJournalMeterTest, MetersLookedUpOnceCountAsUpdatesByName)
{
    struct Step { JournalOp op; const char* element; const char* entry; std::int32_t amount; };
    // Each name pair gets one meter, kept from step to step; the same steps by name go to a twin.
    const Step steps[] = {
        { JournalOp::Add, "Game Plays",   "Level2",       1 },
        { JournalOp::Add, "Game Plays",   "Level2",       1 },
        { JournalOp::Get, "ReelWins",     "Bell",         9 },   // looks, makes nothing
        { JournalOp::Add, "Game Plays, later", "Level2!", 1 },
        { JournalOp::Add, "Game Plays",   nullptr,        5 },
        { JournalOp::Add, "Nothing here", nullptr,        1 },
        { JournalOp::Set, "ReelWins",     "Bell",        70 },
        { JournalOp::Set, "ReelWins",     "Bell",        60 },   // set leaves the total
        { JournalOp::Add, "ReelWins",     "Bell",       -20 },
        { JournalOp::Set, "CashIn",       nullptr,      250 },
        { JournalOp::Add, "CashIn",       "",            50 },
        { JournalOp::Add, "RemainingCash", "Neg",        -3 },
        { JournalOp::Add, "RemainingCash", "Neg[Feature]", -4 },   // counts on "Neg"
        { JournalOp::Add, "CashOut",      nullptr, INT32_MAX },
        { JournalOp::Add, "CashOut",      nullptr,        2 },
    };
    // Both journals get the same steps, one through kept meters and one by name, so the by-name
    // path serves as the reference for the other.
    CJournal byMeter;
    CJournal byName;
    std::vector<JournalMeter> meters;
    const auto meterFor = [&](const Step& s) -> JournalMeter& {
        for (JournalMeter& m : meters)
            if (m.element == s.element && m.entry == s.entry)
                return m;
        return meters.emplace_back(JournalMeter{ s.element, s.entry });
    };
    // Hides the file-level snapshot inside this test and leaves out the version, since no file is
    // involved here.
    const auto snapshot = [](const CJournal& journal) {
        std::ostringstream out;
        for (const JournalElement& element : journal.elements())
            for (const JournalEntry& entry : element.entries)
                out << element.name << '/' << entry.name << '=' << entry.value << ';';
        return out.str();
    };
    // There can be no more meters than steps, so emplace_back never reallocates and a reference
    // from meterFor stays valid.
    meters.reserve(std::size(steps));
    // The journals are not reset between passes, so the second one adds to the first one's values,
    // now with meters that have been used before.
    for (int pass = 0; pass < 2; ++pass)   // the second pass finds every meter at once
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.element) + " / " + (s.entry ? s.entry : "(total)") + " pass " + std::to_string(pass));
            EXPECT_EQ(byMeter.update(s.op, meterFor(s), s.amount), byName.update(s.op, s.element, s.entry, s.amount));
            // Comparing after every step points at the first one where the two ways differ, rather
            // than at a wrong final sum.
            EXPECT_EQ(snapshot(byMeter), snapshot(byName));
            EXPECT_EQ(byMeter.isChanged(), byName.isChanged());
        }
}

TEST(CJournalMeterTest, MeterFindsAnElementRegisteredLaterAndEachJournalItsOwn)
{
    CJournal journal(JournalSetup::Empty);
    JournalMeter later{ "Later", "Entry" };
    // The meter is used before its element exists. This failure must not be remembered, or the
    // count after registerElement would fail as well.
    EXPECT_FALSE(journal.count(later));
    ASSERT_TRUE(journal.registerElement("Later"));
    EXPECT_TRUE(journal.count(later));
    EXPECT_TRUE(journal.count(later));
    EXPECT_EQ(journal.value("Later", "Entry"), 2);

    CJournal other(JournalSetup::Empty);
    // Puts "Later" second here, while it is first in the other journal. A meter that reused its
    // old place would add the 5 to "Before", which the check for 0 below would show.
    ASSERT_TRUE(other.registerElement("Before"));
    ASSERT_TRUE(other.registerElement("Later"));
    EXPECT_TRUE(other.add(later, 5));
    EXPECT_EQ(other.value("Later", "Entry"), 5);
    EXPECT_EQ(other.value("Before"), 0);
    // The first journal keeps its 2, so the meter's use elsewhere did not reach back into it.
    EXPECT_EQ(journal.value("Later", "Entry"), 2);
}

TEST(CJournalMeterTest, OnlyFoundChangesSetTheChangedFlag)
{
    CJournal journal;
    // Neither a read of a known element nor an add to an unknown one counts as a change.
    EXPECT_EQ(journal.update(JournalOp::Get, "CashIn", nullptr, 0), 1);
    EXPECT_EQ(journal.update(JournalOp::Add, "Unknown", nullptr, 1), 0);
    EXPECT_FALSE(journal.isChanged());
    journal.count("CashIn");
    EXPECT_TRUE(journal.isChanged());
}

TEST(CJournalMeterTest, SameBufferWithNewTextFindsTheNewElement)
{
    // The lookup remembers callers' pointers; a reused buffer must still be read afresh.
    CJournal journal;
    char name[32];
    std::strcpy(name, "CashIn");
    journal.add(name, 10);
    // Same address, new text. A lookup that trusted the address alone would add this 3 to "CashIn"
    // and make it 13.
    std::strcpy(name, "CashOut");
    journal.add(name, 3);
    std::strcpy(name, "Nope");
    // No element matches "Nope", so the two sums checked below must stay as they were.
    EXPECT_EQ(journal.update(JournalOp::Add, name, nullptr, 1), 0);
    EXPECT_EQ(journal.value("CashIn"), 10);
    EXPECT_EQ(journal.value("CashOut"), 3);
}

TEST_F(CJournalTest, SavedJournalLoadsWithTheSameMeters)
{
    CJournal written;
    playSomeGames(written);
    ASSERT_TRUE(written.save());
    const std::string first = readJournalFile();
    // Nothing changed between the two saves, so a difference in the file can come only from the
    // scrambling.
    ASSERT_TRUE(written.save());
    EXPECT_NE(readJournalFile(), first) << "each save draws a new key";

    CJournal loaded;
    ASSERT_TRUE(loaded.load());
    const std::string once = snapshot(loaded);
    // Loading again must replace the meters rather than add to them: "CashIn" stays 150 and does
    // not become 300.
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(snapshot(loaded), once);
    // The journal was saved twice after its changes, yet the version rose once, from 0 to 1.
    EXPECT_EQ(loaded.getVersion(), 1);
    EXPECT_EQ(loaded.getVersionText(), CJournal::programVersionText());
    for (std::size_t i = 0; i < written.elements().size(); ++i) {
        SCOPED_TRACE(written.elements()[i].name);
        // ASSERT, because the inner loop indexes the loaded entries by the written count.
        ASSERT_EQ(loaded.elements()[i].entries.size(), written.elements()[i].entries.size());
        for (std::size_t e = 0; e < written.elements()[i].entries.size(); ++e) {
            EXPECT_EQ(loaded.elements()[i].entries[e].name, written.elements()[i].entries[e].name);
            EXPECT_EQ(loaded.elements()[i].entries[e].value, written.elements()[i].entries[e].value);
        }
    }
}

TEST_F(CJournalTest, PoundSignIsTheSingleByteOfTheWesternCodePage)
{
    // The win plan's cash rows are named "\xA3" "1" and "\xA3" "2", as the original cabinets wrote them.
    CJournal journal;
    // The literal is split because a hex escape takes in every hex digit that follows: "\xA31"
    // would be read as one escape.
    journal.add("ReelWins", "\xA3" "1", 100);
    ASSERT_TRUE(journal.save());
    const FileImage image = decodeFile(readJournalFile());
    // Index 13 is the place of "ReelWins" in kExpectedElements; the name check on the next line
    // guards the number.
    const FileElement& reelWins = image.elements.at(13);
    ASSERT_EQ(reelWins.name, "ReelWins");
    ASSERT_EQ(reelWins.entries.size(), 2u);
    EXPECT_EQ(reelWins.entries[1].name, std::string(1, '\xA3') + "1");   // one byte, never the two of UTF-8

    CJournal loaded;
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.value("ReelWins", "\xA3" "1"), 100);
}

TEST_F(CJournalTest, VersionRisesOncePerRunThatLoadsOrChanges)
{
    {
        // Each CJournal in its own block stands for one run of the program, and the file carries
        // the version from one to the next.
        CJournal run;
        ASSERT_TRUE(run.save());
        EXPECT_EQ(run.getVersion(), 0) << "nothing changed";
        run.count("Game Launches");
        ASSERT_TRUE(run.save());
        // A second save in the same run must not raise the version again, so it stays 1.
        ASSERT_TRUE(run.save());
        EXPECT_EQ(run.getVersion(), 1);
    }
    {
        CJournal run;
        ASSERT_TRUE(run.load());   // loading sets the meters, which is a change
        ASSERT_TRUE(run.save());
        // The load brought version 1 and the first save raised it to 2. This later change belongs
        // to the same run, so the next save keeps 2.
        run.count("Game Exits");
        ASSERT_TRUE(run.save());
        EXPECT_EQ(run.getVersion(), 2);
    }
    CJournal last;
    ASSERT_TRUE(last.load());
    EXPECT_EQ(last.getVersion(), 2);
}

TEST_F(CJournalTest, FileFromIndependentEncoderLoads)
{
    FileImage image = standardImage();
    // The total is written as a value of its own and read back as such; 7 also happens to be 4 +
    // 3, as the journal would count it.
    elementOf(image, "Game Plays").entries = { { "", 7 }, { "Level3", 4 }, { "Level9", 3 } };
    elementOf(image, "CashIn").entries = { { "", 900 } };
    // The total stands in the middle here, so the loader cannot depend on it coming first.
    elementOf(image, "Gamble").entries = { { "Win", 2 }, { "", 5, -3 }, { "Lose", 6 } };   // negative length: the total
    // Index 10 is "CashGrab". Renaming keeps the count at 46, so the file is still accepted. The
    // unknown element's entries must be read past correctly, or the elements after it, up to
    // "Gamble" at the end, would be misread.
    image.elements[10].name = "Retired Meter";   // not registered: its entries are skipped
    image.elements[10].entries = { { "", 77 }, { "Sub", 1 } };
    // Starts on the last key byte, so the second body byte already needs the wrap to index 0.
    image.position = 39;
    image.keyLength = 40;
    writeJournalFile(encodeImage(image));

    CJournal journal;
    ASSERT_TRUE(journal.load());
    EXPECT_EQ(journal.getVersion(), 12);
    EXPECT_EQ(journal.getVersionText(), "9.8.7.6");
    EXPECT_EQ(journal.value("Game Plays"), 7);
    EXPECT_EQ(journal.value("Game Plays", "Level3"), 4);
    EXPECT_EQ(journal.value("Game Plays", "Level9"), 3);
    EXPECT_EQ(journal.value("CashIn"), 900);
    EXPECT_EQ(journal.value("Gamble"), 5);
    EXPECT_EQ(journal.value("Gamble", "Win"), 2);
    EXPECT_EQ(journal.value("Gamble", "Lose"), 6);
    // "Win", "Lose" and one total: the entry with the negative length went to the existing total
    // and made no extra one.
    EXPECT_EQ(journal.find("Gamble")->entries.size(), 3u);
    // The renamed element's 77 was dropped and not credited to the registered one at that place.
    EXPECT_EQ(journal.value(kExpectedElements[10]), 0);
}

TEST_F(CJournalTest, SavedFileDecodesIndependently)
{
    CJournal journal;
    playSomeGames(journal);
    // A name given to save() replaces "Journal.dat" in the same folder.
    ASSERT_TRUE(journal.save("Other.dat"));
    const std::string file = readJournalFile("Other.dat");
    const FileImage image = decodeFile(file);

    // The key is drawn anew for each save, so the test checks the range that loading accepts, 32
    // to 255, and not one fixed length.
    EXPECT_GE(image.keyLength, 32u);
    EXPECT_LE(image.keyLength, 255u);
    EXPECT_LT(image.position, image.keyLength);
    EXPECT_EQ(image.identification, CJournal::identificationText());
    EXPECT_EQ(image.versionText, CJournal::programVersionText());
    EXPECT_EQ(image.version, 1);
    ASSERT_EQ(image.elements.size(), std::size(kExpectedElements));
    for (std::size_t i = 0; i < image.elements.size(); ++i)
        EXPECT_EQ(image.elements[i].name, kExpectedElements[i]);
    // Index 5 is "Game Plays". Its total comes first and holds 3, the sum of "Level2" at 2 and
    // "Level0" at 1, which follow in order of first use.
    const FileElement& plays = image.elements[5];
    ASSERT_EQ(plays.entries.size(), 3u);
    EXPECT_EQ(plays.entries[0].name, "");
    EXPECT_EQ(plays.entries[0].value, 3);
    EXPECT_EQ(plays.entries[1].name, "Level2");
    EXPECT_EQ(plays.entries[1].value, 2);
    EXPECT_EQ(plays.entries[2].name, "Level0");
    // Index 14 is "CashIn", whose first entry is the total of 150.
    EXPECT_EQ(image.elements[14].entries.at(0).value, 150);
}

TEST_F(CJournalTest, BadFilesLeaveTheMetersUntouched)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. It runs on a
        // fresh standard image, so each row differs from a loadable file in one point.
        void (*damage)(FileImage&);
        JournalLoadResult result;
        const char* logged;   // null: no log line
    };
    // Several rows sit right at a limit: key lengths 31 and 256 are the first outside 32 to 255, a
    // position equal to the key length is one too far, and 45 and 47 elements are one off the
    // registered 46. Another product's file is refused without a log line.
    const Case cases[] = {
        { "key too short",     [](FileImage& f) { f.keyLength = 31; },                     JournalLoadResult::Damaged, "Damaged journal" },
        { "key too long",      [](FileImage& f) { f.keyLength = 256; },                    JournalLoadResult::Damaged, "Damaged journal" },
        { "position past key", [](FileImage& f) { f.position = f.keyLength; },             JournalLoadResult::Damaged, "Damaged journal" },
        { "id text too long",  [](FileImage& f) { f.identification.assign(1024, 'x'); },   JournalLoadResult::Damaged, "Damaged journal" },
        { "id length huge",    [](FileImage& f) { f.identificationLength = INT32_MAX; },   JournalLoadResult::Damaged, "Damaged journal" },
        { "id length negative",[](FileImage& f) { f.identificationLength = -1; },          JournalLoadResult::Damaged, "Damaged journal" },
        { "version text long", [](FileImage& f) { f.versionText.assign(1024, '1'); },      JournalLoadResult::Damaged, "Damaged journal" },
        { "entry name long",   [](FileImage& f) { f.elements[3].entries.push_back({ std::string(512, 'n'), 1 }); }, JournalLoadResult::Damaged, "Damaged journal" },
        { "entry count huge",  [](FileImage& f) { f.elements[3].entryCount = INT32_MAX; }, JournalLoadResult::Damaged, "Damaged journal" },
        { "other product",     [](FileImage& f) { f.identification = "Another game's journal"; }, JournalLoadResult::Foreign, nullptr },
        { "45 elements",       [](FileImage& f) { f.elements.pop_back(); },                JournalLoadResult::Incompatible, "Incompatible file(45)/registered(46) elements" },
        { "47 elements",       [](FileImage& f) { f.elements.push_back({ "Extra", { { "", 1 } } }); }, JournalLoadResult::Incompatible, "Incompatible file(47)/registered(46) elements" },
    };
    CJournal journal;
    playSomeGames(journal);
    const std::string before = snapshot(journal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileImage image = standardImage();
        // No meter of the journal holds 1000, so even one element taken over from a refused file
        // would change the snapshot.
        for (FileElement& element : image.elements)
            element.entries.front().value = 1000;
        c.damage(image);
        // Cleared for each row, so an earlier row's message can neither satisfy this row's search
        // nor spoil the check for no message.
        CEngine::get().setLastErrorLine("");
        EXPECT_EQ(journal.loadFromBytes(encodeImage(image)), c.result);
        // One journal goes through the whole table, so this also shows that refused files leave
        // nothing behind for the next load.
        EXPECT_EQ(snapshot(journal), before);
        if (c.logged)
            EXPECT_NE(CEngine::get().getLastErrorLine().find(c.logged), std::string::npos) << CEngine::get().getLastErrorLine();
        else
            EXPECT_EQ(CEngine::get().getLastErrorLine(), "");
    }
}

TEST_F(CJournalTest, FileCutAtAnyByteLoadsNothing)
{
    CJournal written;
    playSomeGames(written);
    ASSERT_TRUE(written.save());
    const std::string file = readJournalFile();

    CJournal journal;
    // Meters that the saved file does not have, so a load that took over or cleared part of them
    // would show in the snapshot.
    journal.count("Game Exits");
    journal.add("ReelWins", "Cherry", 30);
    const std::string before = snapshot(journal);
    // Covers the empty file, cuts inside the key and cuts that fall exactly between two entries or
    // elements, where only the stored counts tell that something is missing.
    for (std::size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_NE(journal.loadFromBytes(std::string_view(file).substr(0, length)), JournalLoadResult::Loaded);
        ASSERT_EQ(snapshot(journal), before);
    }
    // The whole file loads into the same journal, so the refusals above were due to the cut.
    EXPECT_EQ(journal.loadFromBytes(file), JournalLoadResult::Loaded);
}

TEST_F(CJournalTest, MissingOrUnwritableFileKeepsTheMeters)
{
    CJournal journal;
    journal.add("CashIn", 500);
    // SetUp left the folder empty, so there is no Journal.dat to find.
    EXPECT_FALSE(journal.load());
    EXPECT_EQ(journal.loadFromPath((m_folder / "none.dat").string()), JournalLoadResult::Missing);
    EXPECT_EQ(journal.value("CashIn"), 500);

    // Makes Journal.dat an ordinary file and then uses it as a parent folder. No file can be
    // created below it, whatever the user's rights, so the save has to fail.
    writeJournalFile("not a folder");
    CEngine::get().setPlatformVariablesPath((m_folder / "Journal.dat" / "inner").string());
    EXPECT_FALSE(journal.save());
    EXPECT_EQ(journal.value("CashIn"), 500);
    EXPECT_EQ(journal.getVersion(), 0) << "a failed save does not use up the run's version";
}
