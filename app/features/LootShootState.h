// Rovi Diraz: a grid of thirty-five £2 coins, up to three offers shown as lit coins, each taken
// or left with Start while TAKE IT or LEAVE IT shows (the third always taken), and the coins
// taken flying to the bank display one after another.
#pragma once

#include "app/features/LootShootOffer.h"
#include "app/features/PictureFrames.h"
#include "engine/DeadlineTimer.h"

#include <array>

class CAudio;
class CNode2D;
class GameContext;
class PlayInput;
enum class PlayState : int;

class LootShootState {
public:
    static constexpr float kDecisionSeconds = 15.0f;
    static constexpr float kAfterDecisionSeconds = 2.0f;
    static constexpr float kChoiceSeconds = 1.5f;        // LEAVE IT, then TAKE IT, in turn
    static constexpr float kCoinBlinkSeconds = 0.125f;
    static constexpr float kFirstFlightSeconds = 1.0f;
    static constexpr float kFlightStaggerSeconds = 0.1f;
    /// Pictures of the coin spin-in: the spin's frames, then the coin at rest.
    static constexpr int kSpinInFrames = 22;

    /// The steps of a part; the grid is the state's entry.
    enum class Step : int {
        Offer = 1,       // waits for the coins' spin-in (and the pause after a leave), then offers
        Decision = 2,    // waits for Start (or a click) on TAKE IT or LEAVE IT; 15 s decides
        Taking = 3,      // waits 2 s, then the taken coins fly to the bank
        Arrivals = 4,    // counts the coins into the bank display as they arrive
        End = 5,         // one frame: the part's win goes back to the award
    };

    LootShootState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}

    void enter();
    PlayState step();

    Step currentStep() const { return m_step; }
    int offersLeft() const { return m_offersLeft; }
    int planPosition() const { return m_planPosition; }
    /// The offer on the grid (the last one made).
    const LootShootCoins& offer() const { return m_offer; }
    int totalTaken() const { return m_totalTaken; }
    /// Whether LEAVE IT shows now (TAKE IT shows otherwise).
    bool isLeaveShowing() const;

private:
    struct Scene {
        std::array<CNode2D*, kRoviDirazCoins> coins{};
        CNode2D* title = nullptr;
        CNode2D* twoPounds = nullptr;
        CNode2D* takeIt = nullptr;
        CNode2D* leaveIt = nullptr;
        CNode2D* bank = nullptr;
        CAudio* showCoins = nullptr;
        CAudio* leave = nullptr;
        CAudio* take = nullptr;
        CAudio* cashWin = nullptr;
        CAudio* cashRegister = nullptr;
        CAudio* music = nullptr;
    };

    void lookUp();
    void layOutGrid();
    void showTitles();
    void spinCoinsIn();
    void showLegend(const char* legend);
    Step makeOffer();
    Step decide();
    void leave();
    void take();
    void blinkOfferedCoins();
    void showChoice();
    Step flyCoins();
    Step countArrivals();
    PlayState finish();

    GameContext& m_game;
    PlayInput& m_input;
    Scene m_scene;
    PictureFrames m_spinFrames;
    PictureFrames m_faces;                       // the coins at rest by what they carry
    const char* m_legend = nullptr;              // the legend's picture now; null: the scene's own

    Step m_step = Step::Offer;
    int m_offersLeft = kRoviDirazOffers;
    int m_planPosition = 0;
    LootShootCoins m_offer;
    int m_totalTaken = 0;
    int m_spinInFrame = kSpinInFrames;           // pictures of the spin-in shown so far
    bool m_offeredCoinsShown = true;             // the blink phase of the lit coins
    bool m_choosing = false;                     // TAKE IT and LEAVE IT take turns
    std::array<int, kRoviDirazCoins> m_flying{}; // pence each coin carries to the bank
    std::array<DeadlineTimer, kRoviDirazCoins> m_arrival{};
    int m_flightFrame = 0;
    DeadlineTimer m_stepTimer;
    DeadlineTimer m_blink;
    DeadlineTimer m_choice;                      // started when the offer shows
};
