// The game with its whole scene, for tests: the real package in a small window (256 x 384
// showing the 1024 x 1536 frame) on the manual clock, against the cabinet simulator over TCP.
//
//     GameHarness& h = GameHarness::instance();
//     if (!h.isReady()) GTEST_SKIP() << h.failure();
//     h.insertCoin(200);                                   // the cabinet's wallet gets £2
//     ASSERT_TRUE(h.runUntil([&] { return h.cycle().half() == MainCycle::Half::InCredit; }, 2));
//     h.tap(7);                                            // Start
//     EXPECT_TRUE(h.isVisible("StartButton"));
//
// A frame is: the clock moves 40 ms, the reel model ticks once, then the game's own frame
// (begin frame, the main cycle's step, end frame, clear edges). The harness is built once per
// test program, on the first instance() call, and its tests share it in the order they run:
// the wallet, the meters and the half they leave behind are what the next test finds.
#pragma once

#include "app/GameContext.h"
#include "app/cycle/MainCycle.h"
#include "tests/app/CabinetWallet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class CNode2D;
class CJournal;

namespace cabinettest { class CabinetProcess; }
class CX11WindowSystem;

namespace gametest {

using apptest::Wallet;

class GameHarness {
public:
    static constexpr int kWindowWidth = 256;
    static constexpr int kWindowHeight = 384;
    static constexpr int kFrameMs = 40;

    /// The one harness of this test program (built on the first call, torn down at exit).
    static GameHarness& instance();
    /// Before the first instance(): the cabinet's own 1024 x 1536 window instead of the small
    /// scaled one, so frames are drawn as on a cabinet (only where they change).
    static void useCabinetWindow();

    /// False when it could not be built (no X display, no package, a failed start); then
    /// failure() says why and every other call is out of bounds.
    bool isReady() const { return m_ready; }
    const std::string& failure() const { return m_failure; }

    // Time and frames.
    /// One frame (see the file's opening comment).
    void runFrame();
    void runFrames(int frames);
    /// Runs frames until predicate holds (checked before each frame) or gameSeconds of clock
    /// time have passed; true when it held.
    bool runUntil(const std::function<bool()>& predicate, float gameSeconds);
    /// Moves the clock without running a frame.
    void advanceClock(float seconds);
    /// A fresh main cycle with the quit flag cleared, for the tests after one that ended the
    /// cycle; the scene stays as it is.
    void restartCycle();

    // The cabinet, the shell's side. Each call waits (in real time, at most a few seconds) until
    // the game's shell link has seen the change.
    void press(int line);
    void release(int line);
    /// Press, one frame, release.
    void tap(int line);
    /// Money into the cabinet's credit.
    void insertCoin(int pence);
    /// The cabinet pays out the whole wallet.
    void collect();
    /// The operator's refund: credit and bank paid out, so the player has no money left.
    void refund();
    Wallet wallet();
    /// The lamp state the cabinet was last sent for a line (-1 when it cannot be read).
    int cabinetLamp(int line);
    /// A script command to the cabinet (see torbelle-cabinet --help); its JSON answer.
    std::string ask(const std::string& command);

    // The game.
    GameContext& game() { return *m_game; }
    ShellLink& shell() { return m_game->shell(); }
    MainCycle& cycle() { return *m_cycle; }
    CJournal& journal();
    /// The index-th image node of that name (strict lookup); null when there is none.
    CNode2D* image(const char* name, int index = 0);
    /// True when that image node exists and is shown (its own flag and its parents').
    bool isVisible(const char* name, int index = 0);
    /// Draws one more frame and writes it as a PNG (256 x 384).
    bool screenshot(const std::string& path);
    /// The variables folder the cabinet gave the game (journal, settings, saved variables, log).
    const std::string& variablesFolder() const { return m_varsFolder; }

private:
    GameHarness();
    ~GameHarness();
    bool build();
    void tearDown();
    static void tearDownAtExit();
    bool waitUntil(const std::function<bool()>& condition);

    bool m_ready = false;
    std::string m_failure;
    std::string m_folder;
    std::string m_varsFolder;
    std::unique_ptr<cabinettest::CabinetProcess> m_cabinet;
    std::unique_ptr<CX11WindowSystem> m_windows;
    std::unique_ptr<GameContext> m_game;
    std::unique_ptr<MainCycle> m_cycle;
};

/// A test over the shared harness: skipped when it could not be built, and with a fresh main
/// cycle before each case.
class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!h().isReady())
            GTEST_SKIP() << h().failure();
        h().restartCycle();
    }
    static GameHarness& h() { return GameHarness::instance(); }
};

} // namespace gametest
