// What the player sees while nudging: "NUDGE NOW!", the nudge buttons over the reels that can
// reach a win (all three after half a second), and Cancel to take a win already on the line.
#include "app/play/NudgingState.h"

#include "app/GameContext.h"
#include "app/play/PlayInput.h"
#include "app/play/PlayMachine.h"
#include "graphics/CInputs.h"
#include "graphics/CNode2D.h"
#include "presentation/Buttons.h"
#include "presentation/GlassDisplays.h"
#include "presentation/GroupAction.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/GameReels.h"
#include "rules/TrailRules.h"

namespace {

constexpr float kNudgeButtonDelaySeconds = 0.5f;
constexpr float kTakeWinMessageSeconds = 1.0f;
constexpr int kTakeWinLine = 1;
/// The hold buttons of the cabinet nudge their reels while the nudge buttons are on offer.
constexpr std::array<int, kReelCount> kNudgeLines{ 3, 4, 5 };

} // namespace

void NudgingState::enter()
{
    for (int reel = 0; reel < kReelCount; ++reel)
        m_nudgeButtons[static_cast<std::size_t>(reel)] = findImage("NudgeButton", reel);
    m_cancelButton = findImage("CancelButton");
    m_nudgeTune = findSound("Sound#NudgeTune");
    m_idle.start(kIdleSeconds);
    if (m_game.record().spin.nudgeCount > 0)
        offerNudgeButtons();
}

// The hint names the reels whose nudges reach the best win; their buttons show first.
void NudgingState::offerNudgeButtons()
{
    PlayRecord& record = m_game.record();
    GameRecord& game = m_game.game();
    record.nudgesGiven = true;
    game.nudgeHintCount = record.spin.nudgeCount;
    m_game.outcome().findNudgeWin(nullptr, record.spin.nudgeCount, &game.nudgeHint);
    ShellLink& shell = m_game.shell();
    shell.setLamps(0, { 1, 2, 7, 3, 4, 6 });
    for (CNode2D* button : m_nudgeButtons)
        showNode(button, false);
    DeadlineTimer& delay = m_game.flags().nudgeButtonDelay;
    if (game.nudgeHint.value >= 1) {
        for (int reel = 0; reel < kReelCount; ++reel)
            if (game.nudgeHint.nudges[static_cast<std::size_t>(reel)] != 0)
                showNode(m_nudgeButtons[static_cast<std::size_t>(reel)], true);
        delay.start(kNudgeButtonDelaySeconds);
    } else {
        delay.expireNow();
    }
    if (CNode2D* first = m_nudgeButtons[0])
        first->m_frameFunction = nudgeButtonsFrame;
    if (record.lineResult.value > 0) {
        shell.setLamps(2, { kTakeWinLine });
        showNode(m_cancelButton, true);
    }
}

PlayState NudgingState::step()
{
    const SpinState& spin = m_game.record().spin;
    if (!spin.nudgePhase || spin.nudgeCount <= 0)
        return PlayState::Spinning;
    if (m_game.reels().isMoving())
        return PlayState::Nudging;
    if (wantsTakeWin())
        return takeWin();
    const bool clicked = CInputs::get().m_left.pressed;
    for (int reel = 0; reel < kReelCount; ++reel) {
        const bool byLine = isNudgeAvailable(reel) && m_input.pressed(kNudgeLines[static_cast<std::size_t>(reel)]);
        if (byLine || (clicked && isClicked("NudgeButton", reel)))
            return nudge(reel);
    }
    if (m_idle.expired())
        return takeWin();
    return PlayState::Nudging;
}

bool NudgingState::isNudgeAvailable(int reel)
{
    if (const CNode2D* button = m_nudgeButtons[static_cast<std::size_t>(reel)])
        return isNodeShown(button);
    // Without a scene: the buttons the hint shows at once, all three after the delay.
    return m_game.game().nudgeHint.nudges[static_cast<std::size_t>(reel)] != 0 ||
           m_game.flags().nudgeButtonDelay.expired();
}

bool NudgingState::wantsTakeWin()
{
    if (m_game.shell().lampState(kTakeWinLine) != 0 && m_input.pressed(kTakeWinLine))
        return true;
    return CInputs::get().m_left.pressed && isClicked("CancelButton", 0) != nullptr;
}

// Spinning pays the line once the nudges are given up.
PlayState NudgingState::takeWin()
{
    ShellLink& shell = m_game.shell();
    SpinState& spin = m_game.record().spin;
    shell.setLamps(0, { 7, 3, 4, 6 });
    shell.setLamps(3, { kTakeWinLine });
    stopSound(m_nudgeTune);
    spin.nudgeCount = 0;
    spin.nudgePhase = false;
    if (m_game.record().lineResult.value > 0)
        showMessage(kTakeWinMessageSeconds, "TAKE WIN!");
    else
        clearMessage();   // "NUDGE NOW!" has no time limit of its own
    showNode(m_cancelButton, false);
    return PlayState::Spinning;
}

PlayState NudgingState::nudge(int reel)
{
    PlayRecord& record = m_game.record();
    SpinState& spin = record.spin;
    prepareNudge(record, reel);   // the stop the nudge brings onto the line counts on the trail
    nudgeGameReel(m_game.reels(), reel);
    if (--spin.nudgeCount == 0) {
        if (!spin.bonusNudge)
            spin.nudgePhase = false;
        m_game.shell().setLamps(0, { 3, 4, 6 });
        clearMessage();
    }
    m_game.keeper().nudged(reel);
    return PlayState::Spinning;
}
