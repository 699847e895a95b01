// The user's XDG folders and where a Windows drive path lives on this system.
#include "settings/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or unsets one environment variable for a scope.
class ScopedEnv {
public:
    // Reads the old value before changing anything; a null value unsets the variable.
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        // Copied into a string at once, since the pointer from getenv may no longer hold after
        // setenv.
        if (const char* before = std::getenv(name))
            m_before = before;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Scopes on the same variable can nest: they end in reverse order, so each puts back what it
    // found.
    ~ScopedEnv()
    {
        if (m_before)
            ::setenv(m_name, m_before->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Not copied, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    // Empty means the variable was not set, which differs from set to an empty text.
    std::optional<std::string> m_before;
};

} // namespace

TEST(UserFoldersTest, StateAndConfigFollowTheirVariablesWhenAbsolute)
{
    // Both defaults are built on HOME, so it is fixed to make them predictable.
    const ScopedEnv home("HOME", "/home/tovi");
    {
        const ScopedEnv state("XDG_STATE_HOME", "/var/lib/cab");
        const ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(stateHome(), "/var/lib/cab");
        EXPECT_EQ(configHome(), "/home/tovi/.config") << "a relative value is ignored, as the XDG rules say";
    }
    const ScopedEnv state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(stateHome(), "/home/tovi/.local/state");
}

TEST(UserFoldersTest, ADrivePathKeepsItsProfileAndModeUnderTheStateFolder)
{
    const ScopedEnv state("XDG_STATE_HOME", "/s");
    struct Case {
        const char* path;
        bool drive;
        const char* kept;
    };
    // At most the last two named parts survive, with ".." dropped rather than resolved:
    // "a/../../live/.." leaves a and live. "Z:" alone counts as a drive path, but "Z:live" does
    // not, having no slash after the colon.
    const Case cases[] = {
        {"Z:/projects/[ Hollowmere Ltd ]/AWP/CatC/Torbelle/StatisticProfile/live", true, "/s/torbelle/StatisticProfile/live"},
        {"c:\\Cabinet\\Profile\\demo\\",                                            true, "/s/torbelle/Profile/demo"},
        {"Z:/live",                                                                 true, "/s/torbelle/live"},
        {"Z:/a/../../live/..",                                                      true, "/s/torbelle/a/live"},
        {"Z:",                                                                      true, "/s/torbelle"},
        {"/var/vars/live",                                                          false, ""},
        {"./live",                                                                  false, ""},
        {"ZZ:/live",                                                                false, ""},
        {"1:/live",                                                                 false, ""},
        {"Z:live",                                                                  false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isDriveLetterPath(c.path), c.drive);
        if (c.drive) {
            EXPECT_EQ(stateFolderForDrivePath(c.path), c.kept);
        }
    }
}
