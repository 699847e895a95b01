// The few shell link operations the rules need: the stake, the win, the mode and two figures.
#pragma once

/// The real shell link, the built-in responder or a test double implements this.
class IShellMoney {
public:
    virtual ~IShellMoney() = default;

    /// Adds a win to the play's unreported win; returns bank plus unreported win.
    virtual int addWin(int amount) = 0;
    /// Asks the shell to take the stake ("newp?spend=%d"); true when it was sent.
    virtual bool startPlay(int spend) = 0;
    /// True when the shell's mode text equals name, letters compared without regard to case.
    virtual bool modeIs(const char* name) const = 0;
    /// The shell's spendable money in pence.
    virtual int spendable() const = 0;
    /// The shell's return-to-player percentage (78.0 until the shell says otherwise).
    virtual float returnPercentage() const = 0;
    /// The first stake of the shell's stakes and prizes list, in pence.
    virtual int baseStake() const = 0;
};
