// Platform attach of every kind against loopback peers on the platform ports, a fake automation
// class and a fake platform library.
#include "platform/CPlatformCommunicationProtocols.h"

#include "../shell/LoopbackPeer.h"
#include "engine/CClock.h"
#include "engine/CEngine.h"
#include "platform/CAutomation.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <vector>

namespace {

// The platform ports are fixed, so test processes that use them take turns through this lock.
class PortLock {
public:
    // Blocks until no other process holds the lock. If the file can't be opened, m_fd stays -1 and
    // the test goes on without a lock.
    PortLock()
    {
        m_fd = ::open("/tmp/torbelle-platform-ports.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~PortLock()
    {
        // Closing the descriptor also drops the flock, so no separate unlock is needed.
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

struct FakeDispatch : IAutomationDispatch {
    // Records each call as its id and first argument, or -1 when there is none, then answers by
    // id. The return value is true throughout, so a refused transfer shows only as result 0. Id 20
    // reads args[0] and so needs an argument.
    bool invoke(int id, std::span<const std::int32_t> args, std::int32_t& result) override
    {
        calls.push_back({id, args.empty() ? -1 : args[0]});
        switch (id) {
        // An index past the end answers 0, which never equals the fixture's price of 50, so a
        // search without a match keeps going.
        case 20: result = args[0] < static_cast<int>(stakes.size()) ? stakes[args[0]] : 0; return true;
        case 14: result = bank; return true;
        case 43: result = transferSucceeds ? 1 : 0; return true;
        default: result = 0; return true;
        }
    }
    int count(int id) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.first == id;
        return n;
    }
    // The fixture's price of 50 sits at index 1 here, so by default attach finds its stake.
    std::vector<std::int32_t> stakes{ 25, 50, 100 };
    std::int32_t bank = 0;
    bool transferSucceeds = true;
    std::vector<std::pair<int, std::int32_t>> calls;
};

struct FakeObject : IAutomationObject {
    IAutomationDispatch* queryDispatch() override { return dispatch; }
    // Null until a test sets it, which lets attach be stopped at the dispatch step.
    IAutomationDispatch* dispatch = nullptr;
};

struct FakeClass : IAutomationClass {
    IAutomationObject* runningObject() override { return object; }
    IAutomationObject* object = nullptr;
};

// A running object with its dispatch, registered under the platform's programme id.
struct FakeAutomation {
    // The objects point at each other inside this struct, and the registry is given the address of
    // automationClass. A copy would still point into the original, hence the deleted copy
    // operations.
    FakeAutomation()
    {
        object.dispatch = &dispatch;
        automationClass.object = &object;
        CAutomation::registerClass(CPlatformCommunicationProtocols::kAutomationClass, &automationClass);
    }
    FakeAutomation(const FakeAutomation&) = delete;
    FakeAutomation& operator=(const FakeAutomation&) = delete;

    FakeDispatch dispatch;
    FakeObject object;
    FakeClass automationClass;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests running at the same time out of each
        // other's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("platform-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);   // "variable" and "~system" land here
        // Options are keyed as "key/kind", so option "11" of kind 0 is stored under "11/0". The
        // pointer returned refers to the map's own string; a missing entry gives null.
        m_protocols.setOptionLookup([this](std::string_view key, int kind) -> const std::string* {
            auto found = m_options.find(std::string(key) + "/" + std::to_string(kind));
            return found == m_options.end() ? nullptr : &found->second;
        });
        m_protocols.setPriceOfPlay([] { return 50; });
        m_protocols.setShowCursor([this] { ++m_cursorShown; });
        resetLog();
    }
    // The class registration, quit flag and working directory outlive the fixture, so they are put
    // back for the next test. The working directory is restored before the folder it pointed to is
    // removed.
    void TearDown() override
    {
        CAutomation::registerClass(CPlatformCommunicationProtocols::kAutomationClass, nullptr);
        CEngine::get().setQuit(false);
        std::filesystem::current_path(m_previousFolder);
        std::filesystem::remove_all(m_folder);
    }

    // The option holds one raw byte, not a digit: 3 is stored as the character with value 3, not
    // as '3'.
    void setOption11(int byte) { m_options["11/0"] = std::string(1, static_cast<char>(byte)); }
    void resetLog()
    {
        CEngine::get().setPlatformVariablesPath((m_folder / "log").string());
        CEngine::get().setLastErrorLine("");
    }
    std::string lastLog() const { return CEngine::get().getLastErrorLine(); }

    // Declared first, so the lock is taken before the other members are built and released after
    // they are destroyed.
    PortLock m_lock;
    std::filesystem::path m_folder;
    std::filesystem::path m_previousFolder;
    std::map<std::string, std::string> m_options;
    int m_cursorShown = 0;
    CPlatformCommunicationProtocols m_protocols;
};

} // namespace

TEST_F(PlatformTest, KindNoneKeepsShellVariablesRoot)
{
    setOption11(0);
    m_protocols.setVariablesPath("shell-root");
    EXPECT_TRUE(m_protocols.attach(0));
    EXPECT_EQ(m_protocols.getPlatformKind(), 0);
    EXPECT_EQ(m_protocols.getVariablesPath(), "shell-root");
    EXPECT_EQ(CEngine::get().getPlatformVariablesPath(), "shell-root");

    // With no option and no path set beforehand, attach falls back to "variable" instead of
    // keeping a shell root.
    CPlatformCommunicationProtocols fresh;
    fresh.setOptionLookup([](std::string_view, int) { return nullptr; });
    EXPECT_TRUE(fresh.attach(0));
    EXPECT_EQ(fresh.getVariablesPath(), "variable");
}

TEST_F(PlatformTest, SocketKindsConnectAndSayFarewell)
{
    struct Case { int option; int forced; int kind; const char* farewell; };
    const Case cases[] = {
        { 1, 0, 1, "TERM|0|0|0|0|\r\n" },
        { 3, 0, 3, "TERM\r\n" },
        { 0, 3, 3, "TERM\r\n" },            // a forced protocol counts when option "11" is 0
        { 1, 3, 1, "TERM|0|0|0|0|\r\n" },   // otherwise the option wins
    };
    for (const Case& c : cases) {
        // Shows both inputs as one number: 13 means option 1 with forced protocol 3.
        SCOPED_TRACE(c.option * 10 + c.forced);
        // Must be listening before attach connects. Its scope is one pass, so the next case can
        // bind the same port again.
        LoopbackPeer peer(CPlatformCommunicationProtocols::kSocketPort);
        ASSERT_TRUE(peer.isListening());
        setOption11(c.option);
        ASSERT_TRUE(m_protocols.attach(c.forced));
        EXPECT_EQ(m_protocols.getPlatformKind(), c.kind);
        EXPECT_EQ(m_protocols.getVariablesPath(), "variable");
        m_protocols.detach();
        EXPECT_TRUE(peer.waitFor(c.farewell));
        EXPECT_EQ(m_protocols.getPlatformKind(), c.kind);   // detach keeps the kind
    }
}

TEST_F(PlatformTest, FailuresLogTheirTexts)
{
    struct Case { int option; const char* log; };
    const Case cases[] = {
        { 1, "Failed to connect socket" },   // nothing listens on the platform port
        { 3, "Failed to connect socket" },
        { 5, "Failed to connect socket" },
        { 6, "" },                           // no such kind: no platform entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        resetLog();
        setOption11(c.option);
        EXPECT_FALSE(m_protocols.attach(0));
        // Searching for an empty text succeeds at position 0 in any line, so this check proves
        // nothing for kind 6. The test below it demands an empty log there.
        EXPECT_NE(lastLog().find(c.log), std::string::npos) << lastLog();
        if (!*c.log) {
            EXPECT_EQ(lastLog(), "");
        }
    }
}

TEST_F(PlatformTest, CursorPlatformAsksToShowCursor)
{
    struct Case { const char* answer; int cursorShown; };
    const Case cases[] = {
        { "YES\r\n", 1 },
        { "NO\r\n",  0 },
        { nullptr,   0 },   // never answers: attach still succeeds after the wait
    };
    // Keeps the silent case short, since attach waits this long for an answer that never comes.
    m_protocols.setCursorAnswerMs(300);
    setOption11(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "silent");
        m_cursorShown = 0;
        LoopbackPeer peer(CPlatformCommunicationProtocols::kCursorPort);
        ASSERT_TRUE(peer.isListening());
        // Attach waits for the answer on the test's own thread, so the peer has to reply from
        // another one.
        std::thread answer([&] {
            if (c.answer && peer.waitFor("SHOW_CURSOR\r\n"))
                peer.sendRaw(c.answer);
        });
        // EXPECT rather than ASSERT: returning early here would destroy a thread not yet joined,
        // which ends the whole program.
        EXPECT_TRUE(m_protocols.attach(0));
        answer.join();
        EXPECT_EQ(m_protocols.getPlatformKind(), 5);
        EXPECT_EQ(m_cursorShown, c.cursorShown);
        m_protocols.detach();
        EXPECT_TRUE(peer.waitFor("GAME_EXIT\r\n"));
    }
}

// Each stage supplies just the piece the previous attach lacked, so the logged text moves on one
// step at a time: class, running object, dispatch, stake.
TEST_F(PlatformTest, AutomationAttachStepsAndTheirFailures)
{
    setOption11(2);
    FakeDispatch dispatch;
    FakeObject object;
    FakeClass automationClass;

    EXPECT_FALSE(m_protocols.attach(0));
    EXPECT_NE(lastLog().find("Failed to create interface"), std::string::npos);

    CAutomation::registerClass("clientshell.clientshellinterface3", &automationClass);
    EXPECT_FALSE(m_protocols.attach(0));
    EXPECT_NE(lastLog().find("Failed to gain active object"), std::string::npos);

    // Takes effect without registering again, because the registry keeps the pointer and not a
    // copy.
    automationClass.object = &object;
    EXPECT_FALSE(m_protocols.attach(0));
    EXPECT_NE(lastLog().find("Failed to create dispatch server"), std::string::npos);

    object.dispatch = &dispatch;
    dispatch.stakes = { 20, 30 };
    EXPECT_FALSE(m_protocols.attach(0));
    EXPECT_NE(lastLog().find("Unable to find correct Stake Index"), std::string::npos);
    // Neither 20 nor 30 matches the price of 50, and later indexes answer 0, so nine are asked
    // before attach gives up.
    EXPECT_EQ(dispatch.count(20), 9);
    EXPECT_EQ(dispatch.count(39), 1);

    dispatch.stakes = { 25, 50, 100 };
    // Drops the calls of the failed attach, so the count below covers only the successful one:
    // index 0 gives 25, index 1 gives 50.
    dispatch.calls.clear();
    EXPECT_TRUE(m_protocols.attach(0));
    EXPECT_EQ(dispatch.count(20), 2);   // stops at the matching index
    EXPECT_EQ(m_protocols.getPlatformKind(), 2);
    EXPECT_EQ(m_protocols.getVariablesPath(), "~system");
}

// What is left after whole hundreds goes out through call 43: 1250 leaves 50 and 1200 leaves 0.
// C++ remainders take the dividend's sign, so -30 stays -30.
TEST_F(PlatformTest, AutomationDetachPaysOddPenceToCredit)
{
    struct Case { std::int32_t bank; bool succeeds; std::int32_t transferred; bool logged; };
    const Case cases[] = {
        { 1250, true,  50, false },
        { 1200, true,  -1, false },   // whole pounds: nothing is called
        {    7, false,  7, true  },
        {  -30, true, -30, false },   // the remainder keeps the bank's sign
    };
    setOption11(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        // A new fake for each case starts with an empty call list and replaces the earlier
        // registration.
        FakeAutomation automation;
        FakeDispatch& dispatch = automation.dispatch;
        dispatch.bank = c.bank;
        dispatch.transferSucceeds = c.succeeds;
        ASSERT_TRUE(m_protocols.attach(0));
        // Clears whatever attach logged, so the check below sees only what detach wrote.
        resetLog();
        m_protocols.detach();
        // Stays -1 when call 43 was never made.
        std::int32_t transferred = -1;
        for (const auto& call : dispatch.calls)
            if (call.first == 43)
                transferred = call.second;
        EXPECT_EQ(transferred, c.transferred);
        EXPECT_EQ(lastLog().find("Failed to transfer bank to credit on exit") != std::string::npos, c.logged);
    }
}

// The manual clock makes the limit exact: 999 ms after the first read the old 300 is still
// returned, and at 1000 ms the new 400 is fetched.
TEST_F(PlatformTest, BankIsReadAtMostOnceASecond)
{
    CClock::setManual(true);
    setOption11(2);
    FakeAutomation automation;
    FakeDispatch& dispatch = automation.dispatch;
    ASSERT_TRUE(m_protocols.attach(0));
    dispatch.bank = 300;
    EXPECT_EQ(m_protocols.readBank(), 300);
    dispatch.bank = 400;
    CClock::advanceMs(999);
    EXPECT_EQ(m_protocols.readBank(), 300);
    CClock::advanceMs(1);
    EXPECT_EQ(m_protocols.readBank(), 400);
    // Three reads made two calls, and attach itself made none.
    EXPECT_EQ(dispatch.count(14), 2);
    CClock::setManual(false);
}

TEST_F(PlatformTest, LibraryKindUsesThePlatformLibrary)
{
    setOption11(4);
    EXPECT_FALSE(m_protocols.attach(0));   // no platform library on this machine
    EXPECT_NE(lastLog().find("Failed to connect to shell"), std::string::npos);
    EXPECT_TRUE(CEngine::get().isQuitting());
    CEngine::get().setQuit(false);

    ASSERT_TRUE(m_protocols.loadPlatformLibrary(FAKE_WGPCOMM_PATH));
    // Opening a path that is already loaded yields the same library instance, so the state set
    // through this handle is what attach reads.
    void* library = ::dlopen(FAKE_WGPCOMM_PATH, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    auto setState = reinterpret_cast<void (*)(const char*, std::int32_t)>(::dlsym(library, "FakeWgpSetState"));
    ASSERT_NE(setState, nullptr);

    // A usable path with the top bit set in the event fails, and so does an empty path with event
    // 1.
    struct Case { const char* path; std::int32_t event; bool attached; };
    const Case cases[] = {
        { "/srv/cabinet/vars", 0, true },
        { "/srv/cabinet/vars", static_cast<std::int32_t>(0x80000000u), false },   // no shell there
        { "", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setState(c.path, c.event);
        // A failed attach raises the quit flag, so it is lowered before each case to keep the
        // check below about this attach alone.
        CEngine::get().setQuit(false);
        EXPECT_EQ(m_protocols.attach(0), c.attached);
        EXPECT_EQ(CEngine::get().isQuitting(), !c.attached);
        if (c.attached) {
            EXPECT_EQ(m_protocols.getPlatformKind(), 4);
            EXPECT_EQ(m_protocols.getVariablesPath(), c.path);
            EXPECT_EQ(CEngine::get().getPlatformVariablesPath(), c.path);
        }
    }
    ::dlclose(library);
}
