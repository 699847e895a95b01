// What the player hears before a bonus nudge: a two-second jingle.
#include "app/play/BonusNudgesState.h"

#include "app/GameContext.h"
#include "app/play/PlayMachine.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"

namespace {

constexpr float kJingleSeconds = 2.0f;

} // namespace

void BonusNudgesState::enter()
{
    playSound(findSound("Sound#Torbelle_End"));
    m_jingle.start(kJingleSeconds);
    m_jingleOver = false;
}

// The frame after the jingle's end the bonus becomes one nudge; Spinning offers it.
PlayState BonusNudgesState::step()
{
    if (!m_jingleOver) {
        m_jingleOver = m_jingle.expired();
        return PlayState::BonusNudges;
    }
    SpinState& spin = m_game.record().spin;
    spin.nudgeCount = spin.bonusNudge ? 1 : 0;
    spin.bonusNudge = false;
    return PlayState::Spinning;
}
