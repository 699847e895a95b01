// The rules' calls into the generator, the journal, the game settings and the reels.
#include "rules/RulesContext.h"

#include "rules/IRulesPresentation.h"

// Forwards meter updates, stake changes and line evaluation to the objects passed in, which are
// kept by reference or pointer and must outlive the context; only the presentation may be null.
RulesContext::RulesContext(PlayRecord& record, ReelSet& reels, CRandom& random, CJournal& journal,
                           CGameSettings& settings, IShellMoney& shell, IRulesPresentation* presentation)
    : m_record(record)
    , m_reels(reels)
    , m_random(random)
    , m_journal(journal)
    , m_settings(settings)
    , m_shell(shell)
    , m_presentation(presentation)
{
}

void RulesContext::count(const char* element, const char* entry)
{
    m_journal.update(JournalOp::Add, element, entry, 1);
}

void RulesContext::add(const char* element, const char* entry, std::int32_t amount)
{
    m_journal.update(JournalOp::Add, element, entry, amount);
}

void RulesContext::setPlayStake(int stake)
{
    m_settings.setPrice(0, stake);
}

bool RulesContext::evaluateLine(const int* stops, WinInfo* out)
{
    ReelCodes codes{};
    // A null stops asks each reel for stop -1, the one on the line now.
    for (int r = 0; r < kReelCount; ++r)
        codes[static_cast<std::size_t>(r)] = m_reels.codeAt(r, stops ? stops[r] : -1);
    return evaluateCodes(playStake(), codes, out);
}

void RulesContext::betUp()
{
    // Changes the record only: evaluateLine() takes its stake from the settings' price, so it does
    // not follow the new selection until that price is set.
    m_record.selectedStake = nextStake(m_record.selectedStake);
    if (m_presentation) {
        m_presentation->showWinPlanPanel();
        m_presentation->refreshButtons();
    }
}
