// The user options: "User.ini" lines, prefix lookups, the built-in block, set, save and the bounds.
#include "settings/CUserOptions.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"
#include "log/ErrorLog.h"
#include "settings/COptionBlock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// byte(0) is a string of length one holding a NUL, which is not the same as an empty value.
std::string byte(char value)
{
    return std::string(1, value);
}

// The values this build ships for options "1" to "11".
const std::vector<std::string> kShipped = {byte(7), byte(0), byte(1), byte(0), byte(0), byte(0),
                                           byte(0), byte(0), byte(0), byte(0), byte(0)};

// Options count from 1 and the vector from 0, so shippedWith(11, 4) changes values[10]. The option
// must lie between 1 and 11.
std::vector<std::string> shippedWith(std::size_t option, char value)
{
    std::vector<std::string> values = kShipped;
    values[option - 1] = byte(value);
    return values;
}

// Runs each test in its own working folder, because "User.ini" is read and written there. The
// options and the engine are single shared objects, so both SetUp and TearDown bring them back to
// a known state.
class CUserOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("options-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        // Must follow the change of folder, so that the engine takes up the new one and not the
        // one the tests were started in.
        CEngine::get().refreshWorkingFolder();
        CEngine::get().setPlatformVariablesPath((m_folder / "variable").string());
        CEngine::get().setQuit(false);
        options().reset();
    }
    void TearDown() override
    {
        options().reset();
        setFatalErrorBoxFunction(nullptr);
        CEngine::get().setQuit(false);
        CEngine::get().setPlatformVariablesPath("");
        // The process leaves the folder before it is deleted; otherwise it would be standing in a
        // folder that no longer exists.
        fs::current_path(m_previous);
        CEngine::get().refreshWorkingFolder();
        fs::remove_all(m_folder);
    }

    static CUserOptions& options() { return CUserOptions::get(); }
    // A failed ASSERT returns only from this helper, not from the test that called it.
    void writeIni(const std::string& text) { ASSERT_TRUE(writeFileDurably((m_folder / "User.ini").string(), text)); }
    std::string readIni()
    {
        std::string text;
        // EXPECT and not ASSERT, since ASSERT can be used only in functions that return void.
        EXPECT_TRUE(readWholeFile((m_folder / "User.ini").string(), text));
        return text;
    }
    // Copies the value, because lookup() points into the table, where a later set() can change it.
    // A missing option gives nullopt, which keeps it apart from an option with an empty value.
    static std::optional<std::string> fileValue(const char* key)
    {
        const std::string* value = options().lookup(key, CUserOptions::kFile);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }

    fs::path m_folder;
    fs::path m_previous;
};

TEST_F(CUserOptionsTest, ParsesOptionLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> bpp;
    };
    // Longer than the 1023 characters that are read of a line, so the closing bracket is cut off
    // and the option has no value. The last case fills the bound exactly: 7 characters, 1015 of
    // value and 1 bracket.
    const std::string longValue(1100, 'x');
    // The texts with a NUL are given their length, as a plain literal would end at the NUL. "\0"
    // and "6]" are separate literals because "\06" would be read as one octal escape.
    const Case cases[] = {
        {"plain", "[bpp]=[16]", "16"},
        {"space between pairs", "[bpp] [16]", "16"},
        {"padded", " \t [bpp]=[16]\t \r\n", "16"},
        {"text around pairs ignored", "x[bpp]y=z[16]w", "16"},
        {"key alone", "[bpp]", std::nullopt},
        {"empty value", "[bpp]=[]", ""},
        {"unclosed value", "[bpp]=[16", std::nullopt},
        {"no brackets", "bpp=16", std::nullopt},
        {"slash comment", "//[bpp]=[16]", std::nullopt},
        {"backslash comment", "\\\\[bpp]=[16]", std::nullopt},
        {"rem comment", "rem [bpp]=[16]", std::nullopt},
        {"REM comment", "REM [bpp]=[16]", std::nullopt},
        {"Rem is no comment", "Rem [bpp]=[16]", "16"},
        {"comment after padding", "   // [bpp]=[16]", std::nullopt},
        {"first pair wins", "[bpp]=[16]\n[bpp]=[32]\n", "16"},
        {"no final newline", "[a]=[1]\n[bpp]=[32]", "32"},
        {"NUL ends the line's text", std::string("[bpp]=[16]\0junk\n", 16), "16"},
        {"NUL cuts the value", std::string("[bpp]=[1\0" "6]\n", 12), std::nullopt},
        {"line after a NUL line", std::string("\0[x]=[1]\n[bpp]=[16]", 19), "16"},
        {"over-long line is cut", "[bpp]=[" + longValue + "]\n", std::nullopt},
        {"line after an over-long line", "[a]=[" + longValue + "]\n[bpp]=[16]\n", "16"},
        {"tail of an over-long comment is no option", "//" + longValue + "[bpp]=[16]\n", std::nullopt},
        {"line of exactly the bound", "[bpp]=[" + std::string(1023 - 8, 'y') + "]", std::string(1023 - 8, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options().reset();
        options().loadFromBytes(c.text, "");
        EXPECT_EQ(fileValue("bpp"), c.bpp);
    }
}

TEST_F(CUserOptionsTest, LoadsFileAndShippedBlock)
{
    writeIni("[bpp]=[16]\r\n[]=[empty key]\r\n");
    options().load();
    EXPECT_EQ(fileValue("bpp"), "16");
    EXPECT_EQ(fileValue(""), "16");   // an empty key is a prefix of every key
    EXPECT_EQ(options().getBuiltInCount(), 11);
    // The exact "1" is found although "10" and "11" also begin with it, because the built-in
    // options stand in number order and the first match wins.
    for (std::size_t k = 1; k <= kShipped.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string* value = options().lookup(std::to_string(k), CUserOptions::kBuiltIn);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, kShipped[k - 1]);
    }
    // A loaded table is not read again.
    writeIni("[bpp]=[32]\n");
    // It takes a reset() or a save(), which both empty the table, before load() reads the file
    // again.
    options().load();
    EXPECT_EQ(fileValue("bpp"), "16");
}

TEST_F(CUserOptionsTest, NoFileLeavesOnlyBuiltIns)
{
    options().load();
    EXPECT_EQ(fileValue("PlatformCommunicationProtocols"), std::nullopt);
    // A missing file is no obstacle: the eleven built-in options are still there, and nothing else
    // is.
    EXPECT_EQ(options().entryCount(), 11u);
    ASSERT_NE(options().lookup("11", CUserOptions::kBuiltIn), nullptr);
}

TEST_F(CUserOptionsTest, LooksUpByPrefixWithinOneKind)
{
    // "fullscreen" stands before "full" on purpose: a lookup of "full" must stop at the first key
    // that begins with it, even though an exact key follows. "11" exists in both kinds with
    // different values, so an answer from the wrong kind shows.
    options().loadFromBytes("[fullscreen]=[yes]\n[full]=[1]\n[11]=[file eleven]\n", COptionBlock::build(shippedWith(11, 4)));
    struct Case {
        const char* key;
        int kind;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"full", CUserOptions::kFile, "yes"},   // first entry whose key begins with "full"
        {"fullscreen", CUserOptions::kFile, "yes"},
        {"fullscreenx", CUserOptions::kFile, std::nullopt},
        {"11", CUserOptions::kFile, "file eleven"},
        {"11", CUserOptions::kBuiltIn, "\x04"},
        {"1", CUserOptions::kBuiltIn, "\x07"},   // "1" itself comes before "10" and "11"
        {"fullscreen", CUserOptions::kBuiltIn, std::nullopt},
        {"12", CUserOptions::kBuiltIn, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " kind " + std::to_string(c.kind));
        const std::string* value = options().lookup(c.key, c.kind);
        EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.value);
        if (value) {
            // Checked only after a hit; what a failed lookup leaves there is not tested.
            EXPECT_EQ(options().getLastValue(), *value);
        }
    }

    options().reset();
    options().loadFromBytes("[full]=[1]\n", "");
    // The prefix rule works one way: the key asked for must begin the stored key, so a stored
    // "full" does not answer "fullscreen".
    EXPECT_EQ(fileValue("fullscreen"), std::nullopt);
}

TEST_F(CUserOptionsTest, SetReplacesInPlaceOrAppends)
{
    options().loadFromBytes("[a]=[1]\n[Window Coords]=[0,0]\n", COptionBlock::build(kShipped));
    // Keeps the pointer from before the change, so that reading through it afterwards shows the
    // entry was neither moved nor added a second time.
    const std::string* coords = options().lookup("Window Coords", CUserOptions::kFile);
    EXPECT_TRUE(options().set("Window Coords", "%d,%d", 12, -768));
    EXPECT_EQ(*coords, "12,-768");   // the same entry, changed where it stands
    EXPECT_TRUE(options().set("new", "%s", "x"));
    EXPECT_EQ(fileValue("new"), "x");
    EXPECT_FALSE(options().set(nullptr, "%d", 1));

    // An exact key of either kind is replaced; the built-in becomes a file option.
    EXPECT_TRUE(options().set("11", "%d", 3));
    // No other built-in key begins with "11", so nothing is left to match once that entry has
    // changed its kind.
    EXPECT_EQ(options().lookup("11", CUserOptions::kBuiltIn), nullptr);
    EXPECT_EQ(fileValue("11"), "3");

    EXPECT_TRUE(options().set("long", "%s", std::string(3000, 'z').c_str()));
    // A formatted value is cut at 2047 characters, and the call still succeeds.
    EXPECT_EQ(fileValue("long")->size(), 2047u);
}

TEST_F(CUserOptionsTest, SaveWritesFileOptionsInTableOrder)
{
    writeIni("[a]=[1]\n// operator note\n[Window Coords]=[0,0]\njunk\n[b]=[]\n");
    options().load();
    // The option is already in the file and keeps its place there; "added" is new and goes behind
    // "[b]", the last option read.
    options().set("Window Coords", "%d,%d", 5, 6);
    options().set("added", "%s", "x");
    EXPECT_TRUE(options().save());
    // The lines that hold no option follow the options, so the operator's note is not lost.
    EXPECT_EQ(readIni(), "[a]=[1]\n[Window Coords]=[5,6]\n[b]=[]\n[added]=[x]\n// operator note\njunk\n");
    EXPECT_EQ(options().entryCount(), 0u);
    // No temporary left: the file and the last good copy of what it held before.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);

    // Reading again after a save gives the same built-in values and the file as written.
    options().load();
    EXPECT_EQ(fileValue("Window Coords"), "5,6");
    EXPECT_EQ(*options().lookup("1", CUserOptions::kBuiltIn), "\x07");
    EXPECT_EQ(*options().lookup("3", CUserOptions::kBuiltIn), "\x01");
}

TEST_F(CUserOptionsTest, SaveFailureIsReportedAndEmptiesTable)
{
    options().load();
    options().set("a", "2");
    // Made after load(), which found no file, so the save is allowed and gets as far as the write.
    // In place earlier, the folder would have been a file that could not be read, and the save
    // would be refused for that reason instead.
    fs::create_directory(m_folder / "User.ini");   // nothing can be renamed over a folder
    EXPECT_FALSE(options().save());
    // The table is emptied even when the write fails, so the options set during the run are gone
    // after save().
    EXPECT_EQ(options().entryCount(), 0u);
    EXPECT_NE(CEngine::get().getLastErrorLine().find("[ CUserOptions ] Cannot write"), std::string::npos);
}

TEST_F(CUserOptionsTest, TableHoldsAtMost64AndKeepsBuiltIns)
{
    // Of the 64 places the 11 built-in options take theirs, which leaves 53 for the file: "key0"
    // to "key52" get in and "key53" does not.
    std::string text;
    for (int i = 0; i < 70; ++i)
        text += "[key" + std::to_string(i) + "]=[" + std::to_string(i) + "]\n";
    options().loadFromBytes(text, COptionBlock::build(kShipped));
    EXPECT_EQ(options().entryCount(), CUserOptions::kMaxEntries);
    EXPECT_EQ(fileValue("key52"), "52");
    EXPECT_EQ(fileValue("key53"), std::nullopt);
    EXPECT_NE(options().lookup("11", CUserOptions::kBuiltIn), nullptr);
    EXPECT_FALSE(options().set("another", "1"));
    // Replacing needs no free place, so it works where adding "another" was refused.
    EXPECT_TRUE(options().set("key0", "changed"));
    EXPECT_EQ(fileValue("key0"), "changed");
}

TEST_F(CUserOptionsTest, OptionFileIsKeptWholeAndNeverWrittenUnread)
{
    // More options than the table holds: the rest are not read, said once, and saved as they stand.
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "[key" + std::to_string(i) + "]=[" + std::to_string(i) + "]\n";
    // The 81st option of the file. With 53 read, 28 are left over, the number in the message.
    // Written back, it loses the padding at its ends but keeps the two spaces between its pairs.
    text += "  [late]  [x]  \r\n";
    writeIni(text);
    options().load();
    EXPECT_EQ(fileValue("key52"), "52");
    EXPECT_EQ(fileValue("key53"), std::nullopt);
    EXPECT_NE(CEngine::get().getLastErrorLine().find("28 options of " + (m_folder / "User.ini").string() + " were not read"),
              std::string::npos) << CEngine::get().getLastErrorLine();
    // Changes one of the options that were read, so the save has to join the table with the lines
    // that never entered it.
    options().set("key0", "changed");
    EXPECT_TRUE(options().save());
    std::string expected = "[key0]=[changed]\n";
    for (int i = 1; i < 80; ++i)
        expected += "[key" + std::to_string(i) + "]=[" + std::to_string(i) + "]\n";
    expected += "[late]  [x]\n";
    EXPECT_EQ(readIni(), expected);

    // No load, or a load that could not read the file: the operator's file stays as it is.
    writeIni("[keep]=[me]\n");
    // The save above emptied the table and no load() followed, so this option stands alone;
    // writing it would wipe out "[keep]".
    options().set("Window Coords", "%d,%d", 1, 2);
    EXPECT_FALSE(options().save());
    EXPECT_NE(CEngine::get().getLastErrorLine().find("not written: it was not read"), std::string::npos);
    EXPECT_EQ(readIni(), "[keep]=[me]\n");

    fs::remove(m_folder / "User.ini");
    // A pipe is there but gives no file contents. A plain open for reading would wait for a writer
    // that never comes, so the test also needs load() to return by itself.
    ASSERT_EQ(::mkfifo((m_folder / "User.ini").c_str(), 0644), 0);
    options().load();
    EXPECT_FALSE(options().save());
    // A rename would have put an ordinary file in the pipe's place, so its being a pipe still
    // shows that nothing was written.
    EXPECT_TRUE(fs::is_fifo(m_folder / "User.ini"));

    // No file at all: the options set during the run make a new one.
    fs::remove(m_folder / "User.ini");
    // A missing file, unlike one that cannot be read, allows the save: there is nothing to lose.
    options().load();
    options().set("Window Coords", "%d,%d", 1, 2);
    EXPECT_TRUE(options().save());
    EXPECT_EQ(readIni(), "[Window Coords]=[1,2]\n");
}

TEST_F(CUserOptionsTest, LinesTheGameReadsOnlyPartOfAreWrittenBackWhole)
{
    const std::string longValue(1100, 'v');
    // An option stays in its place; a line that gives none follows the options.
    struct Case { const char* name; std::string line; std::optional<std::string> bpp; };
    const Case cases[] = {
        { "NUL ends the option's text", std::string("[bpp]=[16]\0junk", 15), "16" },
        { "NUL cuts the value",         std::string("[bpp]=[1\0" "6]", 11),  std::nullopt },
        { "longer than the bound",      "[bpp]=[" + longValue + "]",          std::nullopt },
        { "option, then a long tail",   "[bpp]=[32] " + longValue,            "32" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options().reset();
        writeIni("[a]=[1]\n" + c.line + "\n");
        options().load();
        EXPECT_EQ(fileValue("bpp"), c.bpp);
        // A new option at the end shows where the line under test goes: before it when the line
        // gave an option, behind it when it gave none.
        options().set("Window Coords", "%d,%d", 1, 2);
        EXPECT_TRUE(options().save());
        const std::string expected = c.bpp ? "[a]=[1]\n" + c.line + "\n[Window Coords]=[1,2]\n"
                                           : "[a]=[1]\n[Window Coords]=[1,2]\n" + c.line + "\n";
        EXPECT_EQ(readIni(), expected);
    }

    // An option the game sets anew is written as the game has it.
    options().reset();
    // The same line as in the first case, but here its option is changed, so the stored text no
    // longer holds and the part after the NUL goes with it.
    writeIni(std::string("[bpp]=[16]\0junk\n", 16));
    options().load();
    options().set("bpp", "%d", 32);
    EXPECT_TRUE(options().save());
    EXPECT_EQ(readIni(), "[bpp]=[32]\n");
}

TEST_F(CUserOptionsTest, FatalErrorModeFollowsBuiltInOptionTen)
{
    // Static, because only a lambda without captures converts to the plain function pointer that
    // is wanted here.
    static int boxes = 0;
    setFatalErrorBoxFunction([](const char*, const char*) { ++boxes; });
    struct Case {
        const char* name;
        std::string file;
        std::string block;
        bool fatal;
    };
    const std::vector<std::string> nineOnly(kShipped.begin(), kShipped.begin() + 9);
    // The first byte of built-in option ten decides: 3 makes an error fatal even with more bytes
    // after it, while 0, an empty value or no such option leaves it harmless.
    const Case cases[] = {
        {"ten is 3", "", COptionBlock::build(shippedWith(10, 3)), true},
        {"ten is 0", "", COptionBlock::build(shippedWith(10, 0)), false},
        {"ten is 3 with more bytes", "", COptionBlock::build({"", "", "", "", "", "", "", "", "", "\x03\x01"}), true},
        {"ten is empty", "", COptionBlock::build({"", "", "", "", "", "", "", "", "", ""}), false},
        {"no option ten", "", COptionBlock::build(nineOnly), false},
        {"a file option ten does not count", "[10]=[\x03]\n", COptionBlock::build(nineOnly), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options().reset();
        options().loadFromBytes(c.file, c.block);
        boxes = 0;
        // A fatal case leaves the quit flag set, which would spoil the check of the case after it.
        CEngine::get().setQuit(false);
        // The options must be loaded by now, since their option ten settles what this call does:
        // one box and a quit request, or neither.
        logError("Test", "harmless %d", 1);
        EXPECT_EQ(boxes, c.fatal ? 1 : 0);
        EXPECT_EQ(CEngine::get().isQuitting(), c.fatal);
    }
}

} // namespace
