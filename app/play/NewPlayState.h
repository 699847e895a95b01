// The set-up before every play: the state is saved, the reels' stops remembered, the offers of
// the coming play made and the buttons set for it.
#pragma once

class GameContext;
class InactivityGuard;
enum class PlayState : int;

class NewPlayState {
public:
    NewPlayState(GameContext& game, InactivityGuard& guard) : m_game(game), m_guard(guard) {}

    /// One frame: goes on to Idle, NoCredit or RepeatChance.
    PlayState step();

private:
    void startPlayRecord();
    void setLamps();
    PlayState offerPlay();
    void showModeText();

    GameContext& m_game;
    InactivityGuard& m_guard;
};
