// The simulator's player for --autoplay: it reads what a player at the cabinet sees (the button
// lamps, whether a play is under way, the money) and presses buttons and inserts coins as a
// sensible player would, at a player's pace. Every choice comes from one seeded generator, so a
// seed replays the same choices for the same lamps.
#pragma once

#include "engine/CRandom.h"

#include <array>
#include <cstdint>

/// What a player standing at the cabinet sees, once per pass of the simulator's loop.
struct CabinetView {
    std::array<std::int32_t, 16> lamps{};
    bool gameConnected = false;
    bool playOpen = false;      // a stake was taken and its play has not ended
    std::int32_t spendable = 0;
    bool buttonHeld = false;    // the player's last tap is still held down
};

/// One thing to do now: tap input lines together, insert a coin, or nothing.
struct AutoplayAction {
    std::uint32_t lines = 0;   // the lines to tap together, bit n for line n
    std::int32_t coin = 0;     // pence to insert
    bool isNone() const { return lines == 0 && coin == 0; }
};

class CAutoplayer {
public:
    /// Coins go in between plays while spendable money is below the highest stake.
    static constexpr std::int32_t kTopUpBelow = 200;
    /// A pause to think, after each action and when the lamps change: at least this long and
    /// shorter than twice it.
    static constexpr std::uint32_t kThinkMs = 400;
    /// While a play runs the nudge buttons are pressed this often (at least, and under twice it).
    static constexpr std::uint32_t kNudgeTryMs = 300;
    /// At most this many presses before Start in one visit to the waiting buttons.
    static constexpr int kMostIdleChoices = 3;

    /// walkUpMs: how long the game shows attract (from the first lamp it lights) before the first coin.
    CAutoplayer(std::uint32_t seed, std::uint32_t walkUpMs);

    /// What to do at nowMs.
    AutoplayAction next(const CabinetView& view, std::uint32_t nowMs);

private:
    /// What the lamps say the game waits for.
    enum class Screen {
        Other,      // attract, a pause between plays, too little money for the stake
        Waiting,    // Start lit: the waiting buttons of a play (or the repeat chance)
        Decision,   // Collect lit and Gamble inviting: collect, gamble or exchange a win
        Running,    // a play under way with Start dark: reels, nudges, features
    };

    static Screen screenOf(const CabinetView& view);
    AutoplayAction topUp();
    AutoplayAction chooseWaiting(const CabinetView& view);
    AutoplayAction chooseDecision(const CabinetView& view);
    AutoplayAction chooseRunning(const CabinetView& view);
    void startPlay();
    bool chance(int percent) { return m_random.chance(percent); }
    void rest(std::uint32_t nowMs, std::uint32_t forMs);

    CRandom m_random;
    std::uint32_t m_walkUpMs;
    bool m_walkedUp = false;
    bool m_walking = false;                // the game has lit a lamp; the first coin waits
    std::uint32_t m_walkUpEndMs = 0;
    std::uint32_t m_nextActionMs = 0;
    Screen m_screen = Screen::Other;       // what the lamps showed at the last look
    bool m_wasPlayOpen = false;
    int m_idleChoices = 0;                 // presses before Start in this visit to the waiting buttons
    bool m_transferWeighed = false;        // the transfer was considered once in this visit
    int m_holds = 0;                       // hold presses tried for the coming play
    bool m_takeWinWeighed = false;         // taking the win instead of nudging was decided this play
};
