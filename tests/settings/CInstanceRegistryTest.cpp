// Single-instance check: a live instance is brought forward, a crashed one is cleared away.
#include "settings/CInstanceRegistry.h"

#include "engine/CEngine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FakeWindowSystem : public IWindowSystem {
public:
    bool windowExists(WindowHandle window) override { return m_windows.count(window) > 0; }
    void moveWindowToOrigin(WindowHandle window) override { m_moved.push_back(window); }
    void focusWindow(WindowHandle window) override { m_focused.push_back(window); }
    bool canSeeWindowsOf(pid_t) override { return m_canSee; }

    std::set<WindowHandle> m_windows;
    bool m_canSee = true;
    std::vector<WindowHandle> m_moved;
    std::vector<WindowHandle> m_focused;
};

// A child process that sleeps until it is killed; reaped (and killed if need be) at the end.
class SleepingChild {
public:
    /// With a program, the child runs it (another executable); without, it stays a copy of this one.
    explicit SleepingChild(const char* program = nullptr)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            if (program)
                ::execl(program, program, "30", static_cast<char*>(nullptr));
            for (int i = 0; i < 300; ++i)
                ::usleep(100000);
            ::_exit(0);
        }
    }
    ~SleepingChild()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    /// True when the child has ended by SIGKILL within about two seconds.
    bool endedByKill()
    {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            }
            ::usleep(10000);
        }
        return false;
    }
    bool stillRunning() { return ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

class CInstanceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("instance-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_previousVariables = CEngine::get().getPlatformVariablesPath();
        CEngine::get().setPlatformVariablesPath(m_folder.string());   // any log line lands here
        ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        m_registry.setWindowSystem(&m_windows);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        CEngine::get().setPlatformVariablesPath(m_previousVariables);
        fs::remove_all(m_folder);
    }
    std::optional<std::string> value(const char* name) const
    {
        return CKeyValueStore(CKeyValueStore::defaultPath())
            .readValue(std::string("Software\\Hollowmere\\AWP\\CatC\\Torbelle\\") + name);
    }
    void leaveBehind(WindowHandle window, pid_t pid)
    {
        CInstanceRegistry crashed;
        crashed.registerInstance(window, kTorbelleInstanceKey);
        CKeyValueStore(CKeyValueStore::defaultPath())
            .writeValue("Software\\Hollowmere\\AWP\\CatC\\Torbelle\\ProcessId", std::to_string(pid));
    }

    fs::path m_folder;
    std::string m_previousVariables;
    FakeWindowSystem m_windows;
    CInstanceRegistry m_registry;
};

} // namespace

TEST_F(CInstanceRegistryTest, FirstLaunchRegistersAndUnregistersUnderTheRememberedKey)
{
    m_registry.registerInstance(77);   // no key remembered yet: nothing happens
    EXPECT_FALSE(value("hWnd"));

    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_EQ(m_registry.getRememberedKey(), kTorbelleInstanceKey);
    m_registry.registerInstance(0);    // a null window: nothing happens
    EXPECT_FALSE(value("hWnd"));

    m_registry.registerInstance(77);
    EXPECT_EQ(value("hWnd"), "77");
    EXPECT_EQ(value("ProcessId"), std::to_string(::getpid()));
    EXPECT_TRUE(fs::exists(m_folder / "torbelle" / "registry"));

    m_registry.unregisterInstance();
    EXPECT_FALSE(value("hWnd"));
    EXPECT_FALSE(value("ProcessId"));
    EXPECT_FALSE(m_registry.getRememberedKey());
}

TEST_F(CInstanceRegistryTest, SecondLaunchBringsTheRunningWindowForward)
{
    CInstanceRegistry first;
    ASSERT_FALSE(first.checkInstance(kTorbelleInstanceKey));
    first.registerInstance(4242);
    m_windows.m_windows.insert(4242);

    EXPECT_TRUE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_EQ(m_windows.m_moved, std::vector<WindowHandle>{ 4242 });
    EXPECT_EQ(m_windows.m_focused, std::vector<WindowHandle>{ 4242 });
    EXPECT_FALSE(m_registry.getRememberedKey());
    EXPECT_EQ(value("hWnd"), "4242");   // the first instance keeps its registration
    EXPECT_EQ(value("ProcessId"), std::to_string(::getpid()));
}

TEST_F(CInstanceRegistryTest, CrashedInstanceOfThisProgramIsEndedAndCleared)
{
    SleepingChild stale;   // a copy of this test program, as a hung instance would be
    ASSERT_GT(stale.pid(), 0);
    ASSERT_TRUE(CInstanceRegistry::runsThisProgram(stale.pid()));
    leaveBehind(31337, stale.pid());

    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_TRUE(stale.endedByKill());
    EXPECT_FALSE(value("hWnd"));
    EXPECT_FALSE(value("ProcessId"));
    EXPECT_EQ(m_registry.getRememberedKey(), kTorbelleInstanceKey);
    EXPECT_TRUE(m_windows.m_moved.empty());
}

TEST_F(CInstanceRegistryTest, InstanceWhoseWindowsCannotBeSeenIsNeverEndedAndRefusesTheSecondLaunch)
{
    SleepingChild running;   // alive, perhaps with its window on another display
    ASSERT_GT(running.pid(), 0);
    leaveBehind(31337, running.pid());
    m_windows.m_canSee = false;

    EXPECT_TRUE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_TRUE(running.stillRunning());
    EXPECT_EQ(value("hWnd"), "31337");   // its registration stays
    EXPECT_EQ(value("ProcessId"), std::to_string(running.pid()));
    EXPECT_FALSE(m_registry.getRememberedKey());
    EXPECT_TRUE(m_windows.m_moved.empty());

    // Once that process is gone, its record is only a leftover and the launch goes ahead.
    ::kill(running.pid(), SIGKILL);
    ASSERT_TRUE(running.endedByKill());
    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_FALSE(value("hWnd"));
}

TEST_F(CInstanceRegistryTest, RecordedProcessOfAnotherProgramIsLeftRunning)
{
    SleepingChild other("/bin/sleep");
    ASSERT_GT(other.pid(), 0);
    for (int i = 0; i < 200 && CInstanceRegistry::runsThisProgram(other.pid()); ++i)
        ::usleep(10000);   // until the child has swapped in its own program
    leaveBehind(31337, other.pid());

    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_TRUE(other.stillRunning());
    EXPECT_FALSE(value("hWnd"));
    EXPECT_FALSE(value("ProcessId"));
}

TEST_F(CInstanceRegistryTest, WithoutAWindowSystemARecordedWindowCountsAsGone)
{
    m_windows.m_windows.insert(4242);
    leaveBehind(4242, ::getpid());   // our own id is never ended
    CInstanceRegistry noWindows;
    EXPECT_FALSE(noWindows.checkInstance(kTorbelleInstanceKey));
    EXPECT_FALSE(value("hWnd"));
    EXPECT_FALSE(value("ProcessId"));
    EXPECT_FALSE(CInstanceRegistry::runsThisProgram(::getpid()));
    EXPECT_FALSE(CInstanceRegistry::runsThisProgram(1));
}
