// The keeper of "Play.dat": the play in progress written at each of its steps, before the step's
// effect is shown or sent, with the meters it has changed; the last ten plays for the recall;
// and, at start-up, the play a power cut interrupted.
#pragma once

#include "engine/CUnreadFiles.h"
#include "log/ErrorLog.h"
#include "rules/StoredPlay.h"

#include <cstdint>
#include <optional>
#include <string>

class GameContext;

/// What start-up does with the play Play.dat holds.
enum class ResumeAction {
    None,       // no play was in progress (or it was dropped: its stake was never taken)
    Resume,     // the play goes on where it stood
    EndAgain,   // only its end is still owed to the shell
};

class PlayKeeper {
public:
    explicit PlayKeeper(GameContext& game) : m_game(game) {}

    /// Reads Play.dat of the variables folder. A missing file is no play; a damaged one is
    /// logged once and kept aside before the first save replaces it.
    void load();
    /// While a play is in progress: every stored file the snapshot is newer than (its bytes
    /// hash as when the snapshot was written) takes the snapshot's meters. True when any did;
    /// the caller then saves the stores.
    bool restoreStores();
    /// At start-up, once the shell is known: whether the interrupted play resumes, only its end
    /// goes again, or it is dropped (a stake the shell never took). openPlay is the play the
    /// shell reported open in its start-up reply, when it reported one.
    ResumeAction planResume(std::optional<std::int32_t> openPlay);

    /// The link came back mid-play: the play goes on under its own id (the handshake may have
    /// named another), or a stake whose answer was lost is taken up or dropped as at start-up.
    /// Between plays, the last play's end goes again when the shell still holds it open.
    void afterReconnect(std::optional<std::int32_t> openPlay);

    // The steps of a play, each saved at once.
    void stakeGoingOut(bool repeat);
    void staked(std::int32_t playId);
    /// The stake was refused or not sent: no play.
    void dropPlay();
    /// The outcome is decided and the reels are on their way to its stops.
    void decided();
    /// The reel was nudged; the reels are on their way to the stops the nudge leaves.
    void nudged(int reel);
    /// A decision on the gamble ladder is offered at the rung (turnsOffered before this turn).
    void gambleOffered(int rung, int lossDivisor, int turnsOffered, bool exchangeEnabled);
    /// A gamble turn was played: the rung and value it left, and whether another turn follows.
    void gambleTurn(int rung, int value, bool continues, bool jackpotByGamble, int lossDivisor);
    void exchanged(int kind, int prize);
    /// The feature award chose the feature and split its prize into parts.
    void featurePlanned();
    /// The current part's win is decided (before it is shown).
    void featurePartDecided(int win);
    /// The play's end is about to go to the shell with the play's win.
    void ending();
    /// The play is over and the stores are saved: it joins the recent plays.
    void completed();

    /// What the play owes the player now, by the settlement rule.
    OwedWin owed() const;
    const StoredPlay& current() const { return m_file.current; }
    const PlayFile& file() const { return m_file; }
    bool isPlayInProgress() const { return m_file.current.isInProgress(); }

private:
    void save();
    void takeGameState(StoredPlay& play) const;
    OwedWin decidedAt(const std::array<std::int32_t, kReelCount>& stops) const;
    std::array<std::int32_t, kReelCount> destinationStops() const;
    std::string path() const;

    GameContext& m_game;
    PlayFile m_file;
    CUnreadFiles m_unread{ "PlayKeeper", logError };   // a damaged Play.dat, until kept aside
};
