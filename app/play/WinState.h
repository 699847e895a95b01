// A line win on the reels: presented, then gambled up or down the ladder, exchanged for a
// feature on two rungs, or collected and paid.
#pragma once

#include "app/play/WinPresentation.h"
#include "engine/DeadlineTimer.h"

class GameContext;
struct StoredPlay;
class PlayInput;
enum class PlayState : int;

class WinState {
public:
    /// The decision collects by itself after this long.
    static constexpr float kDecisionSeconds = 15.0f;
    static constexpr float kMessageSeconds = 0.75f;
    static constexpr float kExchangeBlinkSeconds = 0.25f;

    /// The steps of a win, numbered as the flow has always numbered them.
    enum class Step : int {
        Entry = 0,          // sounds and fireworks begin
        ReelsStill = -1,    // waits for the reels (a jackpot bounces them)
        Presentation = 1,   // one frame: the win is shown
        Presented = 2,      // waits for the presentation to end, then gambles or pays
        Offer = 3,          // one frame: a gamble turn is offered
        Decision = 4,       // waits for gamble, collect or exchange (collects after 15 s)
        Turn = 5,           // waits for the turn's result to show
        Payout = 255,       // one frame: the win is paid, exchanged or presented again
    };

    WinState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}

    void enter();
    PlayState step();
    /// A win restored at start-up on the gamble ladder: back at the decision on its rung, the
    /// jackpot a gamble reached presented again, or a gamble lost below the ladder paid (nothing).
    void resume(const StoredPlay& play);

    Step winStep() const { return m_step; }
    int rung() const { return m_rung; }
    int lossDivisor() const { return m_lossDivisor; }

private:
    Step startWin();
    Step waitForReels();
    Step present();
    Step endPresentation();
    Step offerTurn();
    Step decide();
    void cycleMessage();
    bool isExchangeRung() const;
    bool wantsExchange();
    Step exchange();
    Step collect();
    Step gamble();
    Step waitForTurn();
    void winTurn();
    void loseTurn();
    void keepTurn(bool won);
    void showRungOnReels(int rung);
    PlayState payOut();

    GameContext& m_game;
    PlayInput& m_input;
    WinScene m_scene;

    Step m_step = Step::Entry;
    int m_rung = 0;                  // -1 after the last loss, up to 7
    int m_turnsOffered = -1;
    int m_lossDivisor = 1;
    bool m_continue = false;         // another turn follows
    bool m_jackpotByGamble = false;
    bool m_exchangeEnabled = false;  // the rungs 3 and 5 offer the exchange in this win
    int m_messagePosition = 0;
    bool m_exchangeBig = false;
    DeadlineTimer m_timer;           // presentation, turn and exchange pauses
    DeadlineTimer m_decision;
    DeadlineTimer m_message;
    DeadlineTimer m_exchangeBlink;
};
