// The wait for the player: stake, holds, transfer, exit and Start.
#pragma once

#include <array>

class CAudio;
class CNode2D;
class GameContext;
class PlayInput;
enum class PlayState : int;

class IdleState {
public:
    IdleState(GameContext& game, PlayInput& input) : m_game(game), m_input(input) {}

    void enter();
    PlayState step();

    /// The buttons in the order their presses are tested.
    enum Button { kExit, kBetUp, kHold1, kHold2, kHold3, kCancel, kTransfer, kStart, kButtonCount };

private:
    bool followLink();
    bool acts(Button button);
    bool isAvailable(Button button) const;
    bool isAvailableWithoutScene(Button button) const;
    PlayState start();

    GameContext& m_game;
    PlayInput& m_input;
    std::array<CNode2D*, kButtonCount> m_nodes{};
    CAudio* m_betUpSound = nullptr;
    bool m_linkWasDown = false;
};
