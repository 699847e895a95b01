// The message line of attract in live mode: the amount a player still needs while there is some
// credit, otherwise a rolling cycle of 25 invitations.
#pragma once

#include "engine/DeadlineTimer.h"

#include <array>
#include <optional>

/// One entry of the cycle: shown with no time limit, the next follows after seconds.
struct AttractMessage {
    const char* text;   // null: the line is cleared
    float seconds;
};

inline constexpr std::array<AttractMessage, 25> kAttractMessages{{
    { "TORBELLE",             1.0f },
    { "",                     0.5f },
    { "TORBELLE",             1.0f },
    { "",                     0.5f },
    { "TORBELLE",             1.0f },
    { "",                     0.5f },
    { "TORBELLE",             1.0f },
    { "",                     0.5f },
    { "TORBELLE",             1.0f },
    { "",                     0.5f },
    { "IT'S",                 2.0f },
    { "A",                    2.0f },
    { "T O R",                2.0f },
    { "B E L L E",            2.0f },
    { "BELLE",                1.0f },
    { "B E L L E",            1.0f },
    { "BELLE",                0.5f },
    { "B E L L E",            0.125f },
    { "",                     1.0f },
    { "COME & PLAY",          3.0f },
    { "",                     2.0f },
    { "PUT SOME MONEY IN...", 2.0f },
    { "SEE IF YOU CAN WIN!",  2.0f },
    { "",                     3.0f },
    { nullptr,                0.0f },
}};

/// What the line shows from frame to frame. The caller puts text() on the glass when step()
/// says it changed: an empty text clears the line.
class AttractMessageLine {
public:
    /// Entry 0 is due at once.
    AttractMessageLine();

    /// Back to entry 0, due at once.
    void restart();
    /// One frame. With credit, the line asks for the rest of the play price (shown again only when
    /// that amount changes); otherwise the cycle moves to its next entry once the shown one's time
    /// is up. True when the line is to change.
    bool step(int credit, int playPrice);

    const char* text() const { return m_text.data(); }
    /// The entry the cycle shows next.
    int position() const { return m_position; }

private:
    bool stepCycle();
    bool askForRest(int pence);

    std::array<char, 64> m_text{};   // the glass holds 63 characters
    int m_position = 0;
    std::optional<int> m_asked;      // the amount on the line while it asks for one
    DeadlineTimer m_cycleTimer;
};
