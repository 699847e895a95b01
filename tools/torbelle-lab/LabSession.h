// One machine of the lab: the game's context and in-credit half on the manual clock, with no
// scene, against the in-process shell, played by the lab's player until it has played its plays.
// Frames in which nothing can happen are jumped: the clock moves on to the next frame in which a
// timer can run out or the player presses, and nothing else changes.
#pragma once

#include "LabPlayer.h"
#include "LabShell.h"
#include "PlayWatch.h"

#include "engine/MemoryFiles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameContext;
class InCreditHalf;

struct SessionOptions {
    std::int64_t plays = 8000;
    int stake = 50;
    int returnPercentage = 78;
    std::string stakesAndPrizes;    // the shell's "sap" text; empty for the cabinet's default
    std::uint32_t seed = 1;         // the engine's generator
    std::uint32_t playerSeed = 1;   // the player's own
    Strategy strategy;
    bool jumpFrames = true;         // false steps every 40 ms frame, as the program's harness does
};

/// What a session left behind besides its plays.
struct SessionEnd {
    ShellBooks books;
    WalletFigures wallet;                           // the shell's wallet at the end
    std::map<std::string, std::int64_t> journal;   // element totals
    std::vector<std::string> elementOrder;
    std::int64_t frames = 0;                        // frames stepped
    double gameSeconds = 0.0;
    std::string fault;                              // empty when it played every play
};

class LabSession {
public:
    static constexpr std::int64_t kFrameMicros = 40000;

    /// Sets up the process-wide game objects afresh (journal, settings, generator, the stored
    /// files in memory) and the machine, ready for its first play.
    explicit LabSession(const SessionOptions& options);
    ~LabSession();
    LabSession(const LabSession&) = delete;
    LabSession& operator=(const LabSession&) = delete;

    /// Plays the session's plays, handing each to onPlay as it ends.
    SessionEnd run(const std::function<void(const PlayResult&)>& onPlay);
    /// The stored files the game wrote (the journal, settings, saved variables), by path.
    const MemoryFiles& files() const { return m_files; }

private:
    bool frame();
    void snapshot();
    bool unchangedSinceSnapshot() const;
    void jumpIdleFrames();
    SessionEnd finish(std::string fault);

    SessionOptions m_options;
    MemoryFiles m_files;
    LabShell m_shell;
    std::unique_ptr<GameContext> m_game;
    std::unique_ptr<InCreditHalf> m_half;
    LabPlayer m_player;
    std::unique_ptr<PlayWatch> m_watch;
    std::int64_t m_ended = 0;
    std::int64_t m_frames = 0;
    std::int64_t m_startMicros = 0;
    std::int64_t m_lastEndMicros = 0;
    std::vector<unsigned char> m_before;
    std::vector<unsigned char> m_after;
};
