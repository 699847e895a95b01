// A headless play harness: the game's context and in-credit half on the manual clock, with the
// cabinet simulator as the shell over 127.0.0.1. No scene is loaded, so every lookup finds
// nothing and the play logic runs at full speed; the cabinet's wallet is the money truth.
#pragma once

#include "app/GameContext.h"
#include "app/cycle/MainCycleHalves.h"
#include "app/play/PlayMachine.h"
#include "tests/app/CabinetWallet.h"
#include "tests/tools/CabinetProcess.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

using apptest::Wallet;

struct HarnessOptions {
    std::vector<std::string> cabinetArguments{ "--rtp", "78" };
    int coins = 1000;         // inserted before the half begins
    int stake = 50;           // the selected stake
    std::uint32_t seed = 1;   // the engine's generator
};

class PlayHarness {
public:
    static constexpr int kFrameMs = 40;

    explicit PlayHarness(const HarnessOptions& options = {});
    ~PlayHarness();
    PlayHarness(const PlayHarness&) = delete;
    PlayHarness& operator=(const PlayHarness&) = delete;

    GameContext& game() { return *m_game; }
    PlayRecord& record() { return m_game->record(); }
    InCreditHalf& half() { return *m_half; }
    PlayMachine& machine() { return m_half->machine(); }
    PlayState state() const { return m_half->machine().state(); }
    cabinettest::CabinetProcess& cabinet() { return m_cabinet; }
    ShellLink& shell() { return m_game->shell(); }

    /// The half's entry (false when it returns at once).
    bool begin() { return m_half->begin(); }
    /// One frame: the link caught up with the shell and followed as the main cycle follows it
    /// (a shell back after a lost link is greeted again), 40 ms on the clock, a reel tick, one
    /// step. False once the half is over.
    bool frame();
    /// Frames until done() holds (checked before each frame) or gameSeconds have passed, or the
    /// half ends; the result is done() at the end.
    bool runUntil(const std::function<bool()>& done, double gameSeconds);
    bool runUntilState(PlayState state, double gameSeconds);
    /// Frames until the win state stands at that step.
    bool runUntilWinStep(WinState::Step step, double gameSeconds);
    /// As a kill and a new start on the same folder against the same cabinet: nothing more is
    /// saved, the stores are read again, and the game start's own step takes up the play that
    /// was in progress; the new half begins with it (resumed) or as usual.
    void restart();
    /// Game seconds of frames, whatever happens.
    void run(double gameSeconds);

    /// A press of the input line for one frame (latched on the link, as the game latches its own),
    /// then a frame with it released, so that the next tap is a new press.
    void tap(int line);
    /// The cabinet closes (press) or opens (release) the line; the link has seen it on return.
    void press(int line);
    void release(int line);
    /// Money into the cabinet; the link has seen the new figures on return.
    void insertCoins(int pence);
    Wallet wallet();
    /// Waits (in real time, bounded) until the shell has answered everything the game sent;
    /// nothing to wait for while the link is down.
    void syncLink();
    /// Waits in real time (bounded) until the link is up, or down; true when it is.
    bool waitForLink(bool up);
    /// As syncLink, after a message the shell sends of its own (a script command's report): a
    /// request of the harness's own is answered only after it.
    void syncLinkAfterShellMessage();

    /// Replaces the coming play's offers with a straight reel win of that row, holds withdrawn.
    void armReelWin(int winIndex);
    /// Nothing offered for the coming play (a losing spin).
    void armNothing();
    /// From Idle: a straight win of the row, Start, and frames until the win's decision.
    bool playToDecision(int winIndex);

private:
    std::filesystem::path m_variables;
    cabinettest::CabinetProcess m_cabinet;
    std::unique_ptr<GameContext> m_game;
    std::unique_ptr<InCreditHalf> m_half;
    std::int32_t m_syncedRequestId = -1;   // the link's next request id when it was last in step
};

/// A harness in Idle, ready for its first play.
struct IdleHarness : PlayHarness {
    explicit IdleHarness(const HarnessOptions& options = {});
};

/// The journal's total of an element, or of one of its entries.
long meter(const char* element, const char* entry = nullptr);

/// A seed for the engine's generator whose next draws of random(100) meet each predicate in turn.
std::uint32_t seedForDraws(const std::vector<std::function<bool(int)>>& draws);
/// Seeds the engine's generator so that its next draws make fits() true: fits makes the draws the
/// game is about to make, from each seed tried in turn, firstSeed first.
void seedSoThat(const std::function<bool()>& fits, std::uint32_t firstSeed = 1);

} // namespace playtest
