// The reels turn; once they rest the line is evaluated and the play branches: feature, win,
// nudges, trail bonus or the end of the play.
#pragma once

class CAudio;
class GameContext;
struct WinInfo;
enum class PlayState : int;

class SpinningState {
public:
    explicit SpinningState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();

private:
    bool betterWinReachable(const WinInfo& line);
    PlayState featureTime();
    PlayState lineWin();
    PlayState noWin();
    void offerNudges();
    void blinkNudgableRow();
    PlayState bonusNudgeOrEnd();
    PlayState trailBonus();

    GameContext& m_game;
    CAudio* m_spinSound = nullptr;
    CAudio* m_nudgeTune = nullptr;
};
