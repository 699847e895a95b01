// Nothing new on screen at the end of a play: the nudge tune stops while the shell is told.
#include "app/play/EndOfPlayState.h"

#include "app/GameContext.h"
#include "app/play/PlayFlow.h"
#include "app/play/PlayMachine.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "rules/PlayRecord.h"

void EndOfPlayState::enter()
{
    stopSound(findSound("Sound#NudgeTune"));
    m_firstFrame = true;
    m_ending = false;
}

// The report goes from the next frame on, and again every frame until the shell has taken the
// play's start and the link is up: the link only sends the end of a play whose start was
// acknowledged.
PlayState EndOfPlayState::step()
{
    if (m_firstFrame) {
        m_firstFrame = false;
        return PlayState::EndOfPlay;
    }
    ShellLink& shell = m_game.shell();
    if (!sayWhileLinkDown(shell) || !shell.isPlayStartAcknowledged())
        return PlayState::EndOfPlay;
    // The cycle step and the end are kept before the end goes, so a restart sends only the end.
    if (!m_ending) {
        m_ending = true;
        m_game.cycles().endOfPlay();
        clearNudgeState(m_game.record().spin);
        m_game.keeper().ending();
    }
    if (!shell.endPlay())
        return PlayState::EndOfPlay;
    return PlayState::NewPlay;
}
