// The cabinet's input lines as the play reads them: each line once per frame, a press acting on
// the frame its line closes (or a latched press arrives), and presses the play makes itself.
#pragma once

#include <array>

class ShellLink;

class PlayInput {
public:
    static constexpr int kLines = 8;

    explicit PlayInput(ShellLink& shell) : m_shell(shell) {}

    /// Reads every line once; called at the start of each frame, before any state's step.
    void readFrame();
    /// Drops latched presses and takes the lines held now as already down, so a button held
    /// when the play begins does not act.
    void discardPending();

    /// The line went down in this frame (a held line counts once, not every frame).
    bool pressed(int line) const;
    /// The line reads closed (or latched) in this frame.
    bool held(int line) const;
    /// A press the play makes itself (a decision that times out), seen in this frame.
    void inject(int line);
    /// Drops this frame's presses (a frame in which the money changed).
    void ignoreFrame();

private:
    ShellLink& m_shell;
    std::array<bool, kLines> m_held{};
    std::array<bool, kLines> m_previousHeld{};
    std::array<bool, kLines> m_pressed{};
};
