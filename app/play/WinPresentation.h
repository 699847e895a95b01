// What the win state shows: symbol pop-outs, the reel shadows, the win plan panel's rows, the
// gamble ladder's lit sprites and the two exchange texts.
#pragma once

#include <array>

class CAudio;
class CNode2D;
class RulesContext;
struct WinInfo;

/// The scene objects of a win, looked up once when the win begins.
struct WinScene {
    /// Looks everything up, the panel of that stake's.
    void lookUp(int stake);

    const char* panelGroup = nullptr;        // "Winplan#Group" of the stake
    const char* litGroup = nullptr;          // "Winplan(L)#Group" of the stake
    std::array<CNode2D*, 8> rows{};          // panel rows 0..6 are win indexes 0..6, row 7 the jackpot
    std::array<CNode2D*, 9> lit{};           // 0 the lose lamp, n the lit row n - 1
    std::array<CNode2D*, 2> exchangeTexts{};
    std::array<CNode2D*, 3> nudgeButtons{};
    CNode2D* exchangeButton = nullptr;
    CNode2D* gambleButton = nullptr;
    CNode2D* collectButton = nullptr;
    CNode2D* gambleTitle = nullptr;          // "Winplan#Gamble"
    CNode2D* playTitle = nullptr;            // "GamePlayTitle"

    CAudio* jackpotTune = nullptr;
    CAudio* bigBang = nullptr;               // "Sound#BombExplode" 7
    CAudio* cashRegister = nullptr;
    CAudio* reelWin = nullptr;
    CAudio* gambleLoop = nullptr;
    CAudio* gambleWon = nullptr;
    CAudio* gambleLost = nullptr;
    CAudio* gambleExchange = nullptr;
    CAudio* cashWin = nullptr;
};

/// The line win on screen: a popping sprite over each reel that takes part, the line's faces
/// blanked, the shadows swept over the reels and the paid row flashing on the panel.
void presentLineWin(const WinScene& scene, RulesContext& rules, const WinInfo& line);
/// The two exchange texts drop into their places with a thud.
void dealExchangeTexts(const WinScene& scene);
/// The ladder around the rung: lit sprites below, on and above it, the panel rows blinking.
void showLadder(const WinScene& scene, int rung);
/// The exchange text of an exchange rung swaps between big in the middle and its own place.
void pulseExchangeText(const WinScene& scene, int index, bool big);
/// Both exchange texts small at their places, blinking with that period (0: steady).
void restExchangeTexts(const WinScene& scene, float blinkSeconds);
/// The chosen exchange text grows, spins and fades; the other goes.
void flyExchangeText(const WinScene& scene, int index);
/// A collected rung: its lit sprite blinks beside the panel and its row flashes.
void showCollected(const WinScene& scene, int rung);
/// A turn's result: the sprite above (won) or below (lost) moves into the middle, the rung's fades.
void showTurn(const WinScene& scene, int rung, bool won);
/// After a turn the panel shows the rung reached; it flashes to steady when no turn follows.
void markRung(const WinScene& scene, int rung, bool turnFollows);
