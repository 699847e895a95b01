// What the player sees after Start: the buttons gone, a moment's pause, then the reels spin.
#include "app/play/StartingState.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayMachine.h"
#include "presentation/ReelPresentation.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/TrailRules.h"

namespace {

constexpr float kStartDelaySeconds = 0.1f;

} // namespace

void StartingState::enter()
{
    m_delay.start(kStartDelaySeconds);
    m_spinSound = findSound("Sound#ReelSpinning");
}

// The play is decided and counted only once the shell has answered the stake: a stake it
// refused (no valid play id) is no play, so nothing spins, nothing is counted and no win can be
// reported for it.
PlayState StartingState::step()
{
    if (!m_delay.expired() || m_game.reels().isMoving())
        return PlayState::Starting;
    const ShellLink& shell = m_game.shell();
    sayWhileLinkDown(shell);
    if (!shell.isPlayStartAcknowledged())
        return PlayState::Starting;
    if (shell.values().playId.load() < 0) {
        m_game.keeper().dropPlay();
        showStakeRefused();
        return PlayState::Idle;
    }
    takeStake(m_game, shell.values().playId.load());
    spin();
    m_game.keeper().decided();
    return PlayState::Spinning;
}

void StartingState::spin()
{
    for (int which = 0; which < 2; ++which) {
        CNode2D* shadow = reelShadow(which);
        showNode(shadow, false);
        clearAnimations(shadow);
    }
    resetTrailForSpin(m_game.record());   // a held trail keeps its position
    m_game.outcome().decideSpin();
    m_game.flags().spinKick = true;
    m_game.flags().spinSounds = true;
    loopSound(m_spinSound);
    m_game.shell().setLamps(0, { 7 });
}
