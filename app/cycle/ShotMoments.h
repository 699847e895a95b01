// The moments of a run worth a screenshot: attract once it has settled, the reels in a spin, a
// win's presentation and a gamble turn, each taken once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

class MainCycle;

enum class ShotMoment : int {
    Attract,   // the reels resting and flickering, the message cycle and the chases under way
    Spin,      // the reels at full speed
    Win,       // the symbols out of the line and the win on the glass
    Gamble,    // the ladder lit, GAMBLE and COLLECT offered
    Count
};

/// The file a moment's screenshot is saved as ("attract.png").
const char* shotFileName(ShotMoment moment);

/// Watches the main cycle's half and the play state once a frame. A moment is due once the
/// frames have shown it for its settling time; each is due once in a run.
class ShotMoments {
public:
    /// The moment due in this frame, now counted as taken; nothing in most frames.
    std::optional<ShotMoment> watch(MainCycle& cycle, std::int64_t nowMicros);
    bool isTaken(ShotMoment moment) const { return m_taken[static_cast<std::size_t>(moment)]; }

private:
    static std::optional<ShotMoment> showing(MainCycle& cycle);

    std::optional<ShotMoment> m_showing;   // what the frames have shown since m_sinceMicros
    std::int64_t m_sinceMicros = 0;
    std::array<bool, static_cast<std::size_t>(ShotMoment::Count)> m_taken{};
};
