// The registry stand-in: value paths, the file's lines, the default location.
#include "settings/CKeyValueStore.h"

#include "engine/DurableFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exercises a store that keeps registry-style values as path=value lines in a text file: writing,
// lookup without regard to case, deletion, refused input and the choice of the default location.
// The file tests point a store at a path inside a temporary folder named after the process id,
// which the fixture removes before and after each test. The folder is not created up front, so a
// test either relies on the store to make it or creates it first. The default path test touches no
// file and swaps environment variables through a scope guard instead.
class CKeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("kvstore-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// Sets an environment variable for one scope; null unsets it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied before the change, because a later setenv may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers here pass string
    // literals.
    const char* m_name;
    // No value means the variable was unset, which differs from being set to an empty string; the
    // destructor restores either state.
    std::optional<std::string> m_old;
};

constexpr const char* kWindowPath = "Software\\Hollowmere\\AWP\\CatC\\Torbelle\\hWnd";

} // namespace

TEST_F(CKeyValueStoreTest, StoresValuesAsLinesAndFindsThemWithoutRegardToCase)
{
    CKeyValueStore store((m_folder / "deep" / "registry").string());
    EXPECT_FALSE(store.readValue(kWindowPath));
    ASSERT_TRUE(store.writeValue(kWindowPath, "4711"));
    ASSERT_TRUE(store.writeValue("Software\\Other\\ProcessId", "12"));
    ASSERT_TRUE(store.writeValue("software\\hollowmere\\awp\\catc\\torbelle\\HWND", "99"));   // same value

    std::string text;
    ASSERT_TRUE(readWholeFile(store.getFilePath(), text));
    // The third write replaced the first line where it stood and kept the spelling of the first
    // write, so only 4711 became 99 and the order did not change.
    EXPECT_EQ(text, std::string(kWindowPath) + "=99\nSoftware\\Other\\ProcessId=12\n");
    EXPECT_EQ(store.readValue(kWindowPath), "99");

    EXPECT_TRUE(store.deleteValue(kWindowPath));
    EXPECT_FALSE(store.readValue(kWindowPath));
    EXPECT_TRUE(store.deleteValue(kWindowPath));   // already gone
    // A second store on the same path can find the value only in the file, which shows that the
    // deletion kept the other line there.
    EXPECT_EQ(CKeyValueStore(store.getFilePath()).readValue("Software\\Other\\ProcessId"), "12");
}

TEST_F(CKeyValueStoreTest, RefusesPathsAndValuesThatWouldBreakTheFile)
{
    CKeyValueStore store((m_folder / "registry").string());
    struct Case { const char* path; const char* value; };
    // A line is split at its first '=', so a name holding one would read back as a shorter name,
    // and a line break would start a second entry.
    const Case cases[] = {
        { "NoBackslash",          "1" },
        { "\\Name",               "1" },   // no key part
        { "Key\\",                "1" },   // no value name
        { "Key\\Na=me",           "1" },
        { "Key\\Name\nKey\\Other", "1" },
        { "Key\\Name",            "1\nKey\\Other=2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(store.writeValue(c.path, c.value));
    }
    EXPECT_FALSE(store.readValue("Key\\Other"));
    EXPECT_TRUE(store.writeValue("Key\\Name", "a=b"));   // '=' in a value is fine: the first one splits
    EXPECT_EQ(store.readValue("Key\\Name"), "a=b");
}

TEST_F(CKeyValueStoreTest, UnreadableOrDamagedFileCountsAsMissing)
{
    fs::create_directories(m_folder / "registry");   // a folder where the file should be
    CKeyValueStore blocked((m_folder / "registry").string());
    EXPECT_FALSE(blocked.readValue("Key\\Name"));
    EXPECT_FALSE(blocked.writeValue("Key\\Name", "1"));

    const std::string path = (m_folder / "damaged").string();
    const char text[] = "garbage\n\0\nKey\\Name=5\nKey\\Last=7";
    // The explicit length keeps the NUL inside the text and drops only the terminator; building
    // from the bare pointer would stop after the first line.
    ASSERT_TRUE(writeFileDurably(path, std::string(text, sizeof text - 1)));
    CKeyValueStore damaged(path);
    EXPECT_EQ(damaged.readValue("Key\\Name"), "5");
    EXPECT_EQ(damaged.readValue("Key\\Last"), "7");   // no final line break
    EXPECT_FALSE(damaged.readValue("garbage"));
}

TEST_F(CKeyValueStoreTest, DefaultPathFollowsXdgConfigHome)
{
    const ScopedEnv home("HOME", "/home/operator");
    struct Case { const char* xdg; const char* expected; };
    const Case cases[] = {
        { "/srv/config",  "/srv/config/torbelle/registry" },
        { nullptr,        "/home/operator/.config/torbelle/registry" },
        { "",             "/home/operator/.config/torbelle/registry" },
        { "relative/dir", "/home/operator/.config/torbelle/registry" },   // only absolute paths count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Declared inside the loop, so the variable is back to its original state before the next
        // case.
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(CKeyValueStore::defaultPath(), c.expected);
    }
}
