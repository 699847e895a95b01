// The recall: from attract, the last ten plays one a page, the reels drawn at each play's stops
// and its figures on the glass under "RECALL".
#pragma once

#include "engine/DeadlineTimer.h"
#include "rules/StoredPlay.h"

#include <array>
#include <string>
#include <vector>

class GameContext;

class RecallView {
public:
    /// Enter and leave: the "R" key, or Cancel and Transfer (lines 1 and 2) held together.
    static constexpr int kCancelLine = 1;
    static constexpr int kTransferLine = 2;
    /// Start (line 7) turns to the next, older play.
    static constexpr int kNextLine = 7;
    static constexpr float kTextSeconds = 1.5f;
    /// Without a press for this long the recall closes by itself.
    static constexpr float kIdleSeconds = 30.0f;

    explicit RecallView(GameContext& game) : m_game(game) {}

    /// Whether the operator asks for the recall (or, while it shows, to leave it) this frame.
    bool isAsked();
    /// Opens on the newest play; the reels' own stops are kept for close().
    void open();
    /// One frame: the glass texts turn, Start turns the page. False once the recall should close.
    bool step();
    /// The reels back where they stood, the glass cleared.
    void close();

    int page() const { return m_page; }
    /// The texts of the page on the glass, in turn; the first is always "RECALL n/N".
    const std::vector<std::string>& texts() const { return m_texts; }

private:
    void showPage();

    GameContext& m_game;
    std::vector<StoredPlay> m_plays;
    std::vector<std::string> m_texts;
    std::array<int, kReelCount> m_ownStops{};
    int m_page = 0;
    std::size_t m_text = 0;
    std::int32_t m_seenKeyDowns = -1;
    bool m_linesWereHeld = false;
    bool m_startWasHeld = true;
    DeadlineTimer m_textTimer;
    DeadlineTimer m_idle;
};
