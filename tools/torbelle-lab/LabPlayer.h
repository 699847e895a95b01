// The lab's player: watches the game after each frame and presses the cabinet's buttons as its
// strategy says, each decision a seeded moment of game time after the game asked for it.
#pragma once

#include "LabStrategy.h"

#include "engine/CRandom.h"

#include <cstdint>

class GameContext;
class PlayMachine;
enum class PlayState : int;

class LabPlayer {
public:
    static constexpr std::int64_t kNever = INT64_MAX;

    LabPlayer(const Strategy& strategy, std::uint32_t seed);

    /// After a frame: a new moment that asks for a press is given its time.
    void observe(GameContext& game, const PlayMachine& machine);
    /// The game time (microseconds) of the next press; kNever while none is waiting.
    std::int64_t dueMicros() const { return m_dueMicros; }
    /// Before the frame that runs at frameMicros: latches the press due by then on the shell
    /// link, for that one frame. True when it pressed.
    bool act(GameContext& game, const PlayMachine& machine, std::int64_t frameMicros);

private:
    /// Where the game stands, as far as a press could mean something different.
    struct Moment {
        int state = -1;
        int step = 0;
        int detail = 0;
        bool operator==(const Moment&) const = default;
    };

    Moment momentOf(GameContext& game, const PlayMachine& machine) const;
    bool asksForPress(const Moment& moment) const;
    /// The line to press now, or -1 when the strategy waits for the game.
    int chooseLine(GameContext& game, const PlayMachine& machine);
    int idleLine(GameContext& game);
    int winLine(GameContext& game, int rung);
    int nudgeLine(GameContext& game);
    void schedule(std::int64_t nowMicros);

    Strategy m_strategy;
    CRandom m_random;
    Moment m_moment;
    std::int64_t m_dueMicros = kNever;
};
