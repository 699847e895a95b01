// Which moment the frames show, and when it has settled enough to be taken.
#include "app/cycle/ShotMoments.h"

#include "app/GameContext.h"
#include "app/cycle/MainCycle.h"
#include "app/play/PlayMachine.h"

namespace {

struct MomentRow {
    ShotMoment moment;
    const char* file;
    float settleSeconds;   // shown this long before it is taken
};

constexpr std::array<MomentRow, static_cast<std::size_t>(ShotMoment::Count)> kMoments{{
    { ShotMoment::Attract, "attract.png", 2.5f },   // the first messages and chases have run
    { ShotMoment::Spin,    "spin.png",    0.6f },   // past the kick, every reel whirling
    { ShotMoment::Win,     "win.png",     1.0f },   // the pop-outs halfway through the presentation
    { ShotMoment::Gamble,  "gamble.png",  0.3f },   // the ladder and its message drawn, before a quick choice
}};
constexpr bool momentsInOrder()
{
    for (std::size_t i = 0; i < kMoments.size(); ++i)
        if (static_cast<std::size_t>(kMoments[i].moment) != i) return false;
    return true;
}
static_assert(momentsInOrder());

const MomentRow& rowOf(ShotMoment moment)
{
    return kMoments[static_cast<std::size_t>(moment)];
}

} // namespace

const char* shotFileName(ShotMoment moment)
{
    return rowOf(moment).file;
}

std::optional<ShotMoment> ShotMoments::showing(MainCycle& cycle)
{
    if (!cycle.isHalfRunning())
        return std::nullopt;
    if (cycle.half() == MainCycle::Half::Attract)
        return ShotMoment::Attract;
    if (cycle.half() != MainCycle::Half::InCredit)
        return std::nullopt;
    const PlayMachine& machine = cycle.inCredit().machine();
    switch (machine.state()) {
    case PlayState::Spinning:
        if (cycle.game().reels().isMoving())
            return ShotMoment::Spin;
        return std::nullopt;
    case PlayState::Win:
        if (machine.win().winStep() == WinState::Step::Presented)
            return ShotMoment::Win;
        if (machine.win().winStep() == WinState::Step::Decision)
            return ShotMoment::Gamble;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<ShotMoment> ShotMoments::watch(MainCycle& cycle, std::int64_t nowMicros)
{
    const std::optional<ShotMoment> now = showing(cycle);
    if (now != m_showing) {
        m_showing = now;
        m_sinceMicros = nowMicros;
    }
    if (!now || isTaken(*now))
        return std::nullopt;
    const auto settleMicros = static_cast<std::int64_t>(rowOf(*now).settleSeconds * 1e6f);
    if (nowMicros - m_sinceMicros < settleMicros)
        return std::nullopt;
    m_taken[static_cast<std::size_t>(*now)] = true;
    return now;
}
