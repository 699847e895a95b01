// Single-instance check: a live instance is brought forward, a crashed one is cleared away.
#include "settings/CInstanceRegistry.h"

#include "engine/CEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
            sleepThenExit();
        }
    }
    /// A copy of this program that takes the game's key and records window under it, as a
    /// running instance does; back once it has.
    static SleepingChild holdingTheKey(WindowHandle window)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        SleepingChild child(Holding{});
        if (child.m_pid == 0) {
            ::close(ready[0]);
            CInstanceRegistry instance;
            const bool refused = instance.checkInstance(kTorbelleInstanceKey);
            instance.registerInstance(window);
            const char answer = refused ? 'r' : 'k';
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(1);
            sleepThenExit();
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'k') << "the child took the key";
        ::close(ready[0]);
        return child;
    }
    SleepingChild(SleepingChild&& other) noexcept
        : m_pid(std::exchange(other.m_pid, -1)), m_reaped(other.m_reaped)
    {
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
    struct Holding {};
    explicit SleepingChild(Holding) { m_pid = ::fork(); }
    [[noreturn]] static void sleepThenExit()
    {
        for (int i = 0; i < 300; ++i)
            ::usleep(100000);
        ::_exit(0);
    }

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

TEST_F(CInstanceRegistryTest, CopiesStartedTogetherNeverBothPass)
{
    constexpr int kCopies = 6;
    int go[2], answers[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(answers), 0);
    std::vector<pid_t> copies;
    for (int i = 0; i < kCopies; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            char start = 0;
            ::close(go[1]);
            if (::read(go[0], &start, 1) != 0)   // every copy is let go at once, when the pipe closes
                ::_exit(2);
            CInstanceRegistry copy;
            const char answer = copy.checkInstance(kTorbelleInstanceKey) ? 'r' : 'k';
            if (::write(answers[1], &answer, 1) != 1)
                ::_exit(1);
            ::usleep(3000000);   // keeps what it took while the others decide
            ::_exit(0);
        }
        copies.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::string said;
    for (int i = 0; i < kCopies; ++i) {
        char answer = 0;
        ASSERT_EQ(::read(answers[0], &answer, 1), 1);
        said += answer;
    }
    for (const pid_t pid : copies) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), 'k'), 1) << said;
    EXPECT_TRUE(fs::exists(CInstanceRegistry::lockPathFor(CKeyValueStore::defaultPath(), kTorbelleInstanceKey)));
    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey)) << "their ends let go of the key";
}

TEST_F(CInstanceRegistryTest, HungInstanceOfThisProgramWithoutItsWindowIsEndedAndCleared)
{
    SleepingChild hung = SleepingChild::holdingTheKey(31337);   // a window that is gone
    ASSERT_TRUE(CInstanceRegistry::runsThisProgram(hung.pid()));

    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_TRUE(hung.endedByKill());
    EXPECT_FALSE(value("hWnd"));
    EXPECT_FALSE(value("ProcessId"));
    EXPECT_EQ(m_registry.getRememberedKey(), kTorbelleInstanceKey);
    EXPECT_TRUE(m_windows.m_moved.empty());
}

TEST_F(CInstanceRegistryTest, LeftoversOfAnEndedInstanceAreClearedAndNoProcessIsEnded)
{
    SleepingChild copy;   // a copy of this program that holds no key: not an instance
    ASSERT_TRUE(CInstanceRegistry::runsThisProgram(copy.pid()));
    leaveBehind(31337, copy.pid());

    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_TRUE(copy.stillRunning());
    EXPECT_FALSE(value("hWnd"));
    EXPECT_FALSE(value("ProcessId"));
}

TEST_F(CInstanceRegistryTest, InstanceWhoseWindowsCannotBeSeenIsNeverEndedAndRefusesTheSecondLaunch)
{
    SleepingChild running = SleepingChild::holdingTheKey(31337);   // its window perhaps on another display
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

TEST_F(CInstanceRegistryTest, AWindowIdNowOfAnotherProgramIsNeverMovedAndItsProgramLeftRunning)
{
    SleepingChild other("/bin/sleep");
    ASSERT_GT(other.pid(), 0);
    for (int i = 0; i < 200 && CInstanceRegistry::runsThisProgram(other.pid()); ++i)
        ::usleep(10000);   // until the child has swapped in its own program
    m_windows.m_windows.insert(4242);   // the display gave the recorded id to that program

    {   // An instance is starting (it holds the key) while the old record still names the other program.
        SleepingChild starting = SleepingChild::holdingTheKey(0);
        leaveBehind(4242, other.pid());
        EXPECT_TRUE(m_registry.checkInstance(kTorbelleInstanceKey));
        EXPECT_TRUE(m_windows.m_moved.empty());
        EXPECT_TRUE(m_windows.m_focused.empty());
    }
    // The relaunch after a crash: nobody holds the key.
    leaveBehind(4242, other.pid());
    EXPECT_FALSE(m_registry.checkInstance(kTorbelleInstanceKey));
    EXPECT_TRUE(m_windows.m_moved.empty());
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
