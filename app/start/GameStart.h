// The game start: command line, single-instance check, shell link and identity handshake, and
// the reset of the stored meters and settings when the shell's game parameters changed.
#pragma once

#include "app/GameContext.h"
#include "app/start/RunEnd.h"
#include "shell/ShellLinkArguments.h"

#include <memory>
#include <string>

class IWindowSystem;

using ShellLinkFactory = std::unique_ptr<ShellLink> (*)(int mode, int inputLines, int lampLines,
                                                        const std::string& server, int port);

struct GameStartParameters {
    ShellLinkArguments shell;
    IWindowSystem* windows = nullptr;          // the instance check's window system
    int replyWaitMs = ShellLink::kReplyWaitMs;   // the handshake's longest wait (tests shorten it)
    ShellLinkFactory createLink = &ShellLink::create;
    ReelThread reelThread = ReelThread::Run;
};

inline constexpr int kShellInputLines = 16;
inline constexpr int kShellLampLines = 16;

/// What the game start gives: the game's context when the game may run; otherwise null, after
/// one log line, with the run's end that says why.
struct GameStartResult {
    std::unique_ptr<GameContext> game;
    RunEnd refusal = RunEnd::Asked;
};

/// Runs the game start.
GameStartResult gameStart(const GameStartParameters& parameters);

/// The identity handshake: the initialisation request, then a wait of at most replyWaitMs (on
/// the steady clock, as the shell answers in real time) for the reply that carries its request
/// id. True only when that reply arrived.
bool discoverIdentity(ShellLink& link, int replyWaitMs);

/// Compares the saved identity triple with the shell's (the percentage as floats, exactly).
/// When it differs and the shell's reply gave its first stake and prize ("sap="; the percentage
/// is 78 until an "rtp=" names another), the new triple is saved; when a saved triple was also read whole (loaded),
/// the journal and game settings files and their last good copies are deleted before they are
/// opened. True when they were.
bool resetStoresForNewIdentity(GameContext& game, bool loaded);

/// Once the stores are open: the play a power cut interrupted. Its meters come back from
/// Play.dat where the files are older (and are saved at once); a play whose end alone is owed
/// has it sent now; a stake the shell never took is dropped. True when a play is to resume,
/// which the main cycle then does before anything else.
bool restoreInterruptedPlay(GameContext& game);
