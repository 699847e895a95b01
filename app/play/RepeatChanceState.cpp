// What the player sees after a jackpot: "REPEAT?" with YES and NO flashing in turn over the
// gamble loop; Start stops them on the answer.
#include "app/play/RepeatChanceState.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "graphics/CNode2D.h"
#include "presentation/GroupAction.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/TrailRules.h"

namespace {

constexpr float kYesBlinkSeconds = 0.125f;
constexpr int kStartLine = 7;
constexpr int kRepeatPercent = 50;
constexpr float kSpinRpm = -40.0f;

} // namespace

void RepeatChanceState::enter()
{
    ShellLink& shell = m_game.shell();
    m_gambleLoop = findSound("Sound#ReelGamble");
    m_winSound = findSound("Sound#ReelGambleWin");
    m_loseSound = findSound("Sound#ReelGambleLose");
    m_yes = findImage("Repeat#TextYes");
    restartLooping(m_gambleLoop, shell.values().gameVolume.load());
    showNode(findImage("Repeat#Text"), true);
    setBlink(m_yes, kYesBlinkSeconds);
    if (CNode2D* no = findImage("Repeat#TextNo"))
        no->m_frameFunction = repeatNoFrame;
    shell.setLamps(1, { kStartLine });
    // The jackpot can come again only while the payout cycle still has one to give.
    const bool armed = m_game.game().jackpotRepeat[0] != 0;
    m_chance = armed && m_game.cycles().current().jackpotsLeft >= 1 ? kRepeatPercent : 0;
    m_decision.start(kDecisionSeconds);
    m_phase = Phase::Deciding;
    m_won = false;
}

PlayState RepeatChanceState::step()
{
    switch (m_phase) {
    case Phase::Deciding:
        if (m_decision.expired())
            m_input.inject(kStartLine);
        if (m_input.pressed(kStartLine))
            m_phase = answer();
        return PlayState::RepeatChance;
    case Phase::ShowingResult:
        return m_result.expired() ? afterResult() : PlayState::RepeatChance;
    case Phase::TakingStake:
        return playRepeat();
    }
    return PlayState::RepeatChance;
}

RepeatChanceState::Phase RepeatChanceState::answer()
{
    stopSound(m_gambleLoop);
    m_game.shell().setLamps(3, { kStartLine });
    m_won = static_cast<int>(m_game.rules().random(100)) < m_chance;
    setBlink(m_yes, 0.0f);
    showNode(m_yes, m_won);
    playSound(m_won ? m_winSound : m_loseSound);
    m_result.start(kResultSeconds);
    // A won repeat is a play of its own: its stake goes out as the answer shows, so the jackpot
    // it was promised is owed from this moment on, whatever ends the play.
    m_staked = false;
    if (m_won) {
        m_game.keeper().stakeGoingOut(true);
        m_staked = m_game.cycles().startOfPlay();
        if (!m_staked)
            m_game.keeper().dropPlay();
    }
    return Phase::ShowingResult;
}

void RepeatChanceState::resumeStaked()
{
    m_won = true;
    m_staked = true;
    m_phase = Phase::TakingStake;
}

// The jackpot waits for the shell to take the repeat's stake.
PlayState RepeatChanceState::afterResult()
{
    resetGroup("Repeat#Group");
    if (m_won && m_staked) {
        m_phase = Phase::TakingStake;
        return PlayState::RepeatChance;
    }
    if (m_won)
        showStakeRefused();
    m_game.game().repeatPending = 0;
    return PlayState::NewPlay;
}

PlayState RepeatChanceState::playRepeat()
{
    const ShellLink& shell = m_game.shell();
    if (!shell.isPlayStartAcknowledged())
        return PlayState::RepeatChance;
    if (shell.values().playId.load() < 0) {
        m_game.keeper().dropPlay();
        showStakeRefused();
        m_game.game().repeatPending = 0;
        return PlayState::NewPlay;
    }
    takeStake(m_game, shell.values().playId.load());
    // The reels spin to the jackpot; the win state presents and pays it (the pending count stays).
    PlayRecord& record = m_game.record();
    resetTrailForSpin(record);
    m_game.outcome().placeWin(kRowJackpot, true);
    ReelSet& reels = m_game.reels();
    reels.setHeld(-1, false);
    reels.spinTo(1, record.spin.targets.data(), 1, kSpinRpm);
    m_game.rules().evaluateLine(record.spin.targets.data(), &record.lineResult);
    m_game.keeper().decided();
    return PlayState::Win;
}
