// The game's context: built in dependency order and installed for the presentation.
#include "app/GameContext.h"

#include "engine/CEngine.h"
#include "journal/CJournal.h"
#include "rules/GameReels.h"
#include "settings/CGameSettings.h"

// Builds the members in the order the header declares them, so the shell link, record and reels
// exist before the rules that take them. The shell pointer must not be null, as it is dereferenced
// for m_money.
GameContext::GameContext(std::unique_ptr<ShellLink> shell, ReelThread reelThread)
    : m_shell(std::move(shell)),
      m_money(*m_shell),
      m_reels(kReelCount, reelThread),
      m_rules(m_record, m_reels, CEngine::get().getRandom(), CJournal::get(), CGameSettings::get(), m_money,
              &m_presentation),
      m_cycles(m_rules),
      m_outcome(m_rules),
      m_offers(m_rules, m_cycles)
{
    setUpGameReels(m_reels);
    m_view.shell = m_shell.get();
    m_view.rules = &m_rules;
    m_view.flags = &m_flags;
    setPresentationContext(&m_view);
}

GameContext::~GameContext()
{
    // The installed view is a member, so its pointer is withdrawn before the members go.
    setPresentationContext(nullptr);
}
