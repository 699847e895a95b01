// The game start: command line, single-instance check, shell link and identity handshake, and
// the reset of the stored meters and settings when the shell's game parameters changed.
#pragma once

#include "app/GameContext.h"
#include "shell/ShellLinkArguments.h"

#include <memory>
#include <string>

class IWindowSystem;

/// A blocking wait of the game start; a caller on the manual clock passes one that moves it.
using SleepMs = void (*)(int ms);
void sleepRealMs(int ms);

using ShellLinkFactory = std::unique_ptr<ShellLink> (*)(int mode, int inputLines, int lampLines,
                                                        const std::string& server, int port);

struct GameStartParameters {
    ShellLinkArguments shell;
    IWindowSystem* windows = nullptr;          // the instance check's window system
    SleepMs sleep = &sleepRealMs;              // the handshake's wait
    ShellLinkFactory createLink = &ShellLink::create;
    ReelThread reelThread = ReelThread::Run;
};

inline constexpr int kShellInputLines = 16;
inline constexpr int kShellLampLines = 16;
/// The longest the handshake waits for the shell's reply, in seconds.
inline constexpr float kHandshakeSeconds = 5.0f;

/// Runs the game start; the game's context when the game may run, null (after one log line)
/// when it may not.
std::unique_ptr<GameContext> gameStart(const GameStartParameters& parameters);

/// The identity handshake: the initialisation request, then a wait of at most five seconds (on
/// the clock, through sleep) for the reply that carries its request id. True only when that
/// reply arrived.
bool discoverIdentity(ShellLink& link, SleepMs sleep);

/// Compares the saved identity triple with the shell's (the percentage as floats, exactly).
/// When it differs, and a saved triple was read (loaded), the new triple is saved and the
/// journal and game settings files are deleted before they are opened. True when they were.
bool resetStoresForNewIdentity(GameContext& game, bool loaded);
