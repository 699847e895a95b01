// What the player sees while the reels turn and as they come to rest: the spin's sound, then
// the line's result on the glass ("£5.00 WIN!", "NUDGE NOW!", "IT'S FEATURE TIME!!!", "B O N U S").
#include "app/play/SpinningState.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayMachine.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "presentation/GlassDisplays.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/COffers.h"
#include "rules/PlayRecord.h"
#include "rules/TrailRules.h"

namespace {

constexpr float kNudgableBlinkSeconds = 0.125f;
constexpr float kNudgableShowSeconds = 1.5f;

} // namespace

void SpinningState::enter()
{
    m_spinSound = findSound("Sound#ReelSpinning");
    m_nudgeTune = findSound("Sound#NudgeTune");
}

PlayState SpinningState::step()
{
    if (m_game.reels().isMoving())
        return PlayState::Spinning;
    stopSound(m_spinSound);
    PlayRecord& record = m_game.record();
    RulesContext& rules = m_game.rules();
    for (int reel = 0; reel < kReelCount; ++reel)
        countReelStop(record, reel, rules.codeAt(reel, -1));
    WinInfo& line = record.lineResult;
    rules.evaluateLine(nullptr, &line);

    if (startsFeature(record, line))
        return featureTime();
    if (line.value > 0 && !betterWinReachable(line))
        return lineWin();
    if (record.trail.bonusUsed || record.spin.nudgePhase || record.trail.position != kTrailBonusPosition)
        return noWin();
    return trailBonus();
}

// While nudging, a win on the line waits as long as the nudges left can still reach a bigger one.
bool SpinningState::betterWinReachable(const WinInfo& line)
{
    const SpinState& spin = m_game.record().spin;
    if (!spin.nudgePhase || spin.nudgeCount <= 0)
        return false;
    WinInfo reachable;
    return m_game.outcome().findNudgeWin(nullptr, spin.nudgeCount, &reachable) && reachable.value > line.value;
}

PlayState SpinningState::featureTime()
{
    PlayRecord& record = m_game.record();
    RulesContext& rules = m_game.rules();
    stopSound(m_nudgeTune);
    if (record.nudgesGiven && record.offers.trailWinNudge.set)
        rules.count("TrailWin-Nudge[Taken]");
    else if (record.offers.trailWinDropIn.set)
        rules.count("TrailWin-DropIn[Taken]");
    showMessage(-1.0f, "IT'S FEATURE TIME!!!");
    clearNudgeState(record.spin);
    rules.count("Winning Game");
    rules.count("Feature Winning Game");
    return PlayState::FeatureAward;
}

PlayState SpinningState::lineWin()
{
    PlayRecord& record = m_game.record();
    RulesContext& rules = m_game.rules();
    const WinInfo& line = record.lineResult;
    stopSound(m_nudgeTune);
    showMessage(-1.0f, "\xA3%d.%02d WIN!", line.value / 100, line.value % 100);
    pulseMessage(1.0f);
    countNudgableTaken(rules, record.offers.reelWinNudgable, line.winIndex);
    clearNudgeState(record.spin);
    record.losingStreak = 0;
    rules.count("Winning Game");
    rules.count("Reel Winning Game");
    return PlayState::Win;
}

PlayState SpinningState::noWin()
{
    PlayRecord& record = m_game.record();
    SpinState& spin = record.spin;
    if (spin.nudgesAvailable) {
        offerNudges();
        return PlayState::Spinning;   // the next pass finds the nudge phase on
    }
    if (spin.nudgePhase && spin.nudgeCount > 0)
        return PlayState::Nudging;
    if (spin.nudgePhase && spin.bonusNudge)
        return bonusNudgeOrEnd();
    m_game.rules().count("Losing Game");
    ++record.losingStreak;
    return PlayState::EndOfPlay;
}

void SpinningState::offerNudges()
{
    PlayRecord& record = m_game.record();
    SpinState& spin = record.spin;
    showMessage(-1.0f, "NUDGE NOW!");
    pulseMessage(0.5f);
    spin.nudgePhase = true;
    spin.nudgesAvailable = false;
    record.losingStreak = 0;
    loopSound(m_nudgeTune);
    const RowOffer& nudgable = record.offers.reelWinNudgable;
    if (!spin.bonusNudge && nudgable.set && nudgable.winIndex >= kRowCherries && nudgable.winIndex <= kRowRed7s)
        blinkNudgableRow();
    // Nudges replace the holds of this play and the hold offers built on them.
    clearHoldFields(spin);
    record.offers.hold3OnAPair = RowOffer{};
    record.offers.holdAfterNudge = RowOffer{};
}

// The offered row of the win plan blinks for a moment: the win the nudges can reach.
void SpinningState::blinkNudgableRow()
{
    const PlayRecord& record = m_game.record();
    CNode2D* row = findImage(stakeMediaOf(record.selectedStake).rowSprites, record.offers.reelWinNudgable.winIndex);
    if (!row)
        return;
    row->m_blinkPeriod = kNudgableBlinkSeconds;
    clearAnimations(row);
    animateTimer(row, row->m_visible ? kAnimShow : kAnimHide, kNudgableShowSeconds);
    playAnimationsEachFrame(row);
}

// The last nudge is gone and a bonus nudge waits: it comes only if one more nudge can still win.
PlayState SpinningState::bonusNudgeOrEnd()
{
    SpinState& spin = m_game.record().spin;
    WinInfo reachable;
    if (!m_game.outcome().findNudgeWin(nullptr, 1, &reachable) || reachable.value < 1) {
        spin.bonusNudge = false;
        spin.nudgeCount = 0;
        return PlayState::EndOfPlay;
    }
    m_game.rules().count("Nudges-Bonus[Offer]");
    resetGroup("Nudges#Group");
    return PlayState::BonusNudges;
}

PlayState SpinningState::trailBonus()
{
    stopSound(m_nudgeTune);
    showMessage(-1.0f, "B O N U S");
    return PlayState::TrailBonus;
}
