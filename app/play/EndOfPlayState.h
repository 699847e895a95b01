// The play's end goes to the shell with its win, once the shell has taken the play's start.
#pragma once

class GameContext;
enum class PlayState : int;

class EndOfPlayState {
public:
    explicit EndOfPlayState(GameContext& game) : m_game(game) {}

    void enter();
    PlayState step();

private:
    GameContext& m_game;
    bool m_firstFrame = true;
    bool m_ending = false;   // the cycle step is done and the end is kept; it goes when the link can take it
};
