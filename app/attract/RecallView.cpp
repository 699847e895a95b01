// What the operator sees in the recall: "RECALL 3/10" on the glass, then the play's id, stake,
// credit and bank before and after, holds, nudges, outcome, gamble, feature and win in turn,
// over the reels standing at the stops the play ended on.
#include "app/attract/RecallView.h"

#include "app/GameContext.h"
#include "graphics/CInputs.h"
#include "presentation/GlassDisplays.h"
#include "presentation/ReelPresentation.h"

#include <array>
#include <cstdio>

namespace {

// Turns the stored recent plays into pages of short texts for the glass, with the reels standing
// at each play's stops. open() copies the plays and shows the first page, then step() rotates the
// texts and turns pages frame by frame. An idle timeout only makes step() return false, so the
// caller still has to call close() to put the reels back.
constexpr std::array<const char*, 3> kFeatureNames{ "DODE VUDU", "ROVI DIRAZ", "TORBELLE BONUS" };

std::string money(std::int32_t pence)
{
    char text[24];
    // 1234 pence gives 12.34 and 5 pence gives 0.05, after a pound sign written as its single
    // Latin-1 byte.
    std::snprintf(text, sizeof text, "\xA3%d.%02d", pence / 100, pence % 100);
    return text;
}

std::vector<std::string> pageTexts(const StoredPlay& play, int page, int pages)
{
    char line[96];
    std::vector<std::string> texts;
    std::snprintf(line, sizeof line, "RECALL %d/%d", page + 1, pages);
    texts.emplace_back(line);
    std::snprintf(line, sizeof line, "RECALL PLAY %d", play.playId);
    texts.emplace_back(line);
    texts.push_back("RECALL STAKE " + money(play.stake) + (play.repeat ? " REPEAT" : ""));
    texts.push_back("RECALL CREDIT " + money(play.before.credit) + " > " + money(play.after.credit));
    texts.push_back("RECALL BANK " + money(play.before.bank) + " > " + money(play.after.bank));
    // Each reel has one bit in the mask, so 5 (binary 101) reads "1-3".
    std::snprintf(line, sizeof line, "RECALL HOLDS %s%s%s NUDGES %d", play.heldMask & 1 ? "1" : "-",
                  play.heldMask & 2 ? "2" : "-", play.heldMask & 4 ? "3" : "-", play.nudgeCount);
    texts.emplace_back(line);
    if (play.turnCount > 0) {
        std::snprintf(line, sizeof line, "RECALL GAMBLE %d TURNS", play.turnCount);
        texts.emplace_back(line);
    }
    if (play.featureKind >= 0 && play.featureKind < static_cast<int>(kFeatureNames.size()))
        texts.push_back(std::string("RECALL ") + kFeatureNames[static_cast<std::size_t>(play.featureKind)] + " " +
                        money(play.featurePrize));
    texts.push_back("RECALL WIN " + money(play.win));
    return texts;
}

} // namespace

bool RecallView::isAsked()
{
    const KeyboardState keys = CInputs::get().keyboard();
    // The first call only records the key count, so an R pressed before it does not count as
    // asking.
    const bool firstLook = m_seenKeyDowns < 0;
    const bool keyPressed = !firstLook && keys.keyDowns != m_seenKeyDowns && (keys.key == 'r' || keys.key == 'R');
    m_seenKeyDowns = keys.keyDowns;
    ShellLink& shell = m_game.shell();
    const bool held = shell.inputLine(kCancelLine) && shell.inputLine(kTransferLine);
    // Only the call that first finds both lines held counts; otherwise holding them would ask
    // again on every call.
    const bool linesPressed = held && !m_linesWereHeld;
    m_linesWereHeld = held;
    return keyPressed || linesPressed;
}

void RecallView::open()
{
    m_plays = m_game.keeper().file().recent;
    m_ownStops = m_game.rules().currentStops();
    m_page = 0;
    // Start counts as already held, so a press carried into the recall cannot turn the first page.
    m_startWasHeld = true;
    m_idle.start(kIdleSeconds);
    showPage();
}

void RecallView::showPage()
{
    m_text = 0;
    // With the timer expired, step() shows the new page's first text at its next check instead of
    // finishing the old text's time.
    m_textTimer.expireNow();
    if (m_plays.empty()) {
        m_texts = { "RECALL: NO PLAYS" };
        return;
    }
    const StoredPlay& play = m_plays[static_cast<std::size_t>(m_page)];
    m_texts = pageTexts(play, m_page, static_cast<int>(m_plays.size()));
    snapReelsTo(m_game.reels(), play.stops.data());
}

bool RecallView::step()
{
    if (m_idle.expired())
        return false;
    const bool start = m_game.shell().inputLine(kNextLine);
    if (start && !m_startWasHeld && !m_plays.empty()) {
        m_page = (m_page + 1) % static_cast<int>(m_plays.size());
        m_idle.start(kIdleSeconds);
        showPage();
    }
    m_startWasHeld = start;
    if (m_textTimer.expired()) {
        showMessage(-1.0f, "%s", m_texts[m_text].c_str());
        // The size is the divisor, so the list must not be empty; showPage() puts one text in it
        // even without plays.
        m_text = (m_text + 1) % m_texts.size();
        m_textTimer.start(kTextSeconds);
    }
    return true;
}

void RecallView::close()
{
    snapReelsTo(m_game.reels(), m_ownStops.data());
    clearMessage();
}
