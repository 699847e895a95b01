// What each play did, read from the game itself after every frame: the stake and win the journal
// counted, the line's win before any gamble, the exchange, the feature and the repeat.
#pragma once

#include "rules/WinPlan.h"

#include <array>
#include <cstdint>
#include <functional>

class GameContext;
class PlayMachine;
enum class PlayState : int;

/// Where a play's win came from; each play's win belongs to exactly one of them.
enum class WinSource : int {
    Nothing,      // a losing play
    Reel,         // a line win, collected or gambled (the gamble's part is kept apart)
    Exchange,     // a line win exchanged for a feature on the ladder
    Feature,      // a feature the trail gave
    Repeat,       // the jackpot again, from the repeat chance
    Count
};

struct PlayResult {
    std::int64_t play = 0;             // 1 for a session's first play
    int stake = 0;
    int win = 0;                       // everything paid for the play
    std::array<int, kReelCount> stops{};
    int lineWin = 0;                   // the line's win as it was presented, before any gamble
    int winIndex = -1;                 // the line's row, -1 for none
    WinSource source = WinSource::Nothing;
    int featureKind = -1;              // -1, or the feature played (Dode Vudu, Rovi Diraz, Torbelle bonus)
    int featurePrize = 0;              // the prize the feature award planned for it
    bool trailBonus = false;           // the trail bonus was played
    int trail = 0;                     // the trail's position at the end
    std::int64_t endMicros = 0;        // game time at the play's end, from the session's start
};

class PlayWatch {
public:
    using Sink = std::function<void(const PlayResult&)>;

    explicit PlayWatch(Sink sink) : m_sink(std::move(sink)) {}

    /// After every frame. Plays begin with a stake the journal counted and end in the set-up of
    /// the next play (or the half's end).
    void observe(GameContext& game, const PlayMachine& machine);
    /// The half ended: a play still open ends here.
    void finish(GameContext& game);
    std::int64_t plays() const { return m_plays; }

private:
    void onChange(GameContext& game, const PlayMachine& machine, PlayState from, PlayState to);
    void begin(int stake, bool repeat);
    void end(GameContext& game);

    Sink m_sink;
    std::int32_t m_cashInSeen = 0;
    std::int32_t m_cashOutSeen = 0;
    int m_previous = -1;               // the state after the frame before
    bool m_open = false;
    PlayResult m_current;
    std::int64_t m_plays = 0;
    std::int64_t m_startMicros = -1;
};
