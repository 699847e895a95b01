// The error log: the dated line, the log file and its size bound, and fatal-error mode.
#include "log/ErrorLog.h"

#include "engine/CEngine.h"
#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct BoxCall {
    int count = 0;
    std::string text;
    std::string caption;
};
// At namespace scope so that the replacement box function, a lambda without captures, can write to
// it.
BoxCall g_box;

// Gives each test an empty folder, a cleared quit flag and a box that only records its calls. The
// engine and the two hooks are shared by the whole process, so TearDown puts them back as well.
class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, hence the removal before the folder is created.
        m_folder = fs::temp_directory_path() / ("errorlog-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        CEngine::get().setPlatformVariablesPath(m_folder.string());
        CEngine::get().setQuit(false);
        g_box = {};
        setFatalErrorBoxFunction([](const char* text, const char* caption) {
            ++g_box.count;
            g_box.text = text;
            g_box.caption = caption;
        });
    }
    void TearDown() override
    {
        setFatalErrorModeQuery(nullptr);
        setFatalErrorBoxFunction(nullptr);
        CEngine::get().setQuit(false);
        CEngine::get().setPlatformVariablesPath("");
        fs::remove_all(m_folder);
    }

    fs::path logPath() const { return m_folder / "output" / "error.txt"; }
    // A failed read is reported as a test failure but does not stop the test; the text read so far
    // is still returned.
    std::string logText() const
    {
        std::string text;
        EXPECT_TRUE(readWholeFile(logPath().string(), text));
        return text;
    }

    fs::path m_folder;
};

TEST_F(ErrorLogTest, BuildsDatedLine)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string year = std::to_string(local.tm_year + 1900);

    struct Case {
        const char* component;
        const char* shown;
    };
    // A null component must not break the formatting; the line then names "Unknown" in its place.
    const Case cases[] = {{"CJournal", "CJournal"}, {nullptr, "Unknown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string line = logError(c.component, "Ln%d,Failed to load media", 1105);
        // The time has two digits in each part, while the two numbers before the year may have one
        // or two. The parentheses capture the year for the check below. The component goes into
        // the pattern unescaped, so a name in the table must not contain regex characters.
        const std::regex format(R"(\d\d:\d\d:\d\d \d{1,2}/\d{1,2}/(\d{4}) \[ )" + std::string(c.shown) +
                                R"( \] Ln1105,Failed to load media\n)");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, format)) << line;
        // Comparing just the century, "20" for 2027, keeps the test from failing when the year
        // changes between reading the clock and logging.
        EXPECT_EQ(match[1].str().substr(0, 2), year.substr(0, 2));   // the full year, not "%02d" of it
        EXPECT_EQ(CEngine::get().getLastErrorLine(), line);
    }
}

TEST_F(ErrorLogTest, FirstEntryCreatesFolderAndFile)
{
    // SetUp creates only the parent folder, so the "output" folder found later must come from
    // logError.
    ASSERT_FALSE(fs::exists(m_folder / "output"));
    testing::internal::CaptureStderr();
    const std::string line = logError("CEng", "Failed to attach to a platform");
    const std::string second = logError("CEng", "again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a line the file took stays out of standard error";
    EXPECT_EQ(logText(), line + second);
}

TEST_F(ErrorLogTest, RestartsFileAtSizeBound)
{
    struct Case {
        std::size_t existing;
        bool appended;
    };
    // The bound is 131072 bytes, compared with the size before the new line is added: at 131071
    // the line is still appended, though the file then passes the bound, while at exactly 131072
    // the old text is dropped.
    const Case cases[] = {{131071, true}, {131072, false}, {200000, false}};
    fs::create_directories(m_folder / "output");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        const std::string old(c.existing, 'o');
        // Each case overwrites what the one before it left, so the size under test does not depend
        // on the order of the cases.
        ASSERT_TRUE(writeFileDurably(logPath().string(), old));
        const std::string line = logError("Game", "entry");
        EXPECT_EQ(logText(), c.appended ? old + line : line);
    }
}

TEST_F(ErrorLogTest, UnwritableFolderStillReturnsLineAndFatalMode)
{
    ASSERT_TRUE(writeFileDurably((m_folder / "plain").string(), "x"));
    // No "output" folder can be created below a regular file, which makes the log file impossible
    // to open whatever rights the user running the tests has.
    CEngine::get().setPlatformVariablesPath((m_folder / "plain").string());   // a file, not a folder
    setFatalErrorModeQuery([] { return true; });
    testing::internal::CaptureStderr();
    const std::string line = logError("CAudio", "no device");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line) << "the line the file could not take";
    EXPECT_NE(line.find("[ CAudio ] no device"), std::string::npos);
    // Losing the log file must not suppress fatal mode: the box is still shown once and the engine
    // still told to quit.
    EXPECT_EQ(g_box.count, 1);
    EXPECT_TRUE(CEngine::get().isQuitting());
}

TEST_F(ErrorLogTest, FatalModeShowsBoxThenQuits)
{
    struct Case {
        const char* name;
        FatalErrorModeQuery query;
        bool fatal;
    };
    const Case cases[] = {
        {"no query installed", nullptr, false},
        {"mode off", [] { return false; }, false},
        {"mode on", [] { return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the record and the quit flag are cleared for each case, as either would otherwise
        // carry over from a fatal one.
        g_box = {};
        CEngine::get().setQuit(false);
        setFatalErrorModeQuery(c.query);
        const std::string line = logError("Game", "harmless");
        EXPECT_EQ(g_box.count, c.fatal ? 1 : 0);
        EXPECT_EQ(CEngine::get().isQuitting(), c.fatal);
        if (c.fatal) {
            // The box receives the complete dated line with its newline, the same text logError
            // returns.
            EXPECT_EQ(g_box.text, line);
            EXPECT_EQ(g_box.caption, "Fatal application error");
        }
    }
}

TEST_F(ErrorLogTest, CutsOverlongLineToFit)
{
    const std::string line = logError("Game", "%s", std::string(2000, 'm').c_str());
    // The date takes more or fewer characters depending on the day, yet the total is fixed, so the
    // limit covers prefix, message and newline together. A cut line must still end in a newline,
    // or the next entry would run on from it.
    EXPECT_EQ(line.size(), 543u);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(logText(), line);
}

} // namespace
