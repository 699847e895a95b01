// The play in progress and the last completed plays as "Play.dat" keeps them: a plain record
// and the file's versioned binary format.
#pragma once

#include "rules/PlayRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPlayFileName = "Play.dat";

/// Where a play stood when it was last saved. Each step is saved before its effect is shown or
/// sent, so a restart resumes the play from the last step the player or the shell could know.
enum class PlayStep : std::int32_t {
    None,       // no play in progress
    StakeOut,   // the stake is going out: the shell may or may not have taken it
    Staked,     // the shell took the stake; the outcome is not decided yet
    Spin,       // the outcome is decided: the reels go to (or rest at) the stops
    Nudge,      // a nudge was taken: the reels go to (or rest at) the stops it leaves
    Win,        // a line win on the gamble ladder (at the decision, or a turn's result), or exchanged
    Feature,    // a feature with its plan; the parts whose win is decided
    Ended,      // the play's end is going out with its win
    Count
};

/// The stored files whose meters a play changes, in the order Play.dat keeps their snapshots.
enum class PlayStore : std::int32_t { Journal, Settings, Saved, Count };

/// A win owed to the player: the amount and how it is awarded (a reel win of a win plan row,
/// or a feature's prize), as the payout cycles award it.
struct OwedWin {
    std::int32_t amount = 0;
    std::int32_t kind = 0;    // AwardKind: 1 reel win, 2 feature; 0 nothing owed
    std::int32_t index = 0;   // the win index, or the feature kind
};

/// One gamble turn as played: the rung and the line's value after it (rung -1: lost below the ladder).
struct GambleTurn {
    std::int32_t rung = 0;
    std::int32_t value = 0;
};

inline constexpr int kStoredNudges = 8;
inline constexpr int kStoredTurns = 16;
inline constexpr int kStoredParts = 4;
/// The completed plays Play.dat keeps for the recall, newest first.
inline constexpr int kRecalledPlays = 10;

/// The shell's money figures at a moment of the play.
struct StoredMoney {
    std::int32_t credit = 0;
    std::int32_t bank = 0;
};

/// A play: what the recall shows, and enough of the game's state to resume it.
struct StoredPlay {
    PlayStep step = PlayStep::None;
    std::int64_t startedAt = 0;               // seconds since 1970 when the stake went out
    std::int32_t playId = -1;                 // the shell's id; -1 while unknown
    std::int32_t previousPlayId = -1;         // the id of the play before: a later one the shell names is this stake's
    std::int32_t stake = 0;
    bool repeat = false;                      // the jackpot's repeat, won on the repeat chance
    StoredMoney before;
    StoredMoney after;                        // as the shell reported once the play was over
    std::array<std::int32_t, kReelCount> stopsBefore{};
    std::array<std::int32_t, kReelCount> stops{};   // the stops the play has reached (or is going to)
    std::int32_t heldMask = 0;                // bit r: reel r held for the spin
    OwedWin decided;                          // what the stops reached pay: a line win or a feature
    std::int32_t nudgeCount = 0;
    std::array<std::int32_t, kStoredNudges> nudgeReels{};
    // The gamble: the turns played, and where the ladder stands for the next decision.
    std::int32_t turnCount = 0;
    std::array<GambleTurn, kStoredTurns> turns{};
    std::int32_t rung = -1;                   // -1: not on the ladder (or lost below it)
    std::int32_t lossDivisor = 1;
    std::int32_t turnsOffered = -1;
    bool exchangeEnabled = false;
    bool gambleContinues = false;             // another turn follows the last one played
    bool jackpotByGamble = false;
    // The exchange taken on the ladder, and the feature played.
    bool exchangeTaken = false;
    std::int32_t exchangeKind = 0;
    std::int32_t exchangePrize = 0;
    std::int32_t featureKind = -1;            // -1: no feature
    std::int32_t featurePrize = 0;
    std::int32_t partCount = 0;
    std::array<std::int32_t, kStoredParts> partPrizes{};
    std::array<std::int32_t, kStoredParts> partWins{ -1, -1, -1, -1 };   // -1 while the part's win is not decided
    std::int32_t win = 0;                     // awarded into the play's win so far (reported at the end)
    // The game's own fields a resumed play needs.
    std::int32_t repeatPending = 0;
    std::int32_t jackpotRepeatArmed = 0;
    std::int32_t jackpotRepeatAmount = 0;
    std::int32_t lastTorbelleScript = -1;
    PlayRecord rules;

    bool isInProgress() const { return step != PlayStep::None; }
};

/// The whole of Play.dat: the play in progress, the last completed plays (newest first) and,
/// while a play is in progress, the meters of the other stored files as the play has left them.
struct PlayFile {
    StoredPlay current;
    std::vector<StoredPlay> recent;
    /// Per PlayStore: a hash of that file's bytes on disk when this was written, and the store's
    /// contents now. A file whose bytes still hash the same was not saved since, so the snapshot
    /// is newer than it; a file saved since holds everything the snapshot does.
    std::array<std::uint64_t, static_cast<std::size_t>(PlayStore::Count)> fileHashes{};
    std::array<std::string, static_cast<std::size_t>(PlayStore::Count)> snapshots;
};

/// The file's bytes:
///   "TBPLAY" and two zero bytes; uint32 format version (1); uint32 body length; uint32 FNV-1a
///   hash of the body; then the body: the current play; uint32 count of recent plays (at most
///   10) and each play; uint32 count of stores (3) and per store a uint64 file hash, uint32
///   length and the snapshot's bytes.
/// A play is a run of little-endian fields in the order of transferPlay in StoredPlay.cpp:
/// int32 each, the start time int64, flags as int32 0 or 1, the rules' play record last.
std::string encodePlayFile(const PlayFile& file);
/// Nothing for bytes that are not a whole, undamaged Play.dat of a known version.
std::optional<PlayFile> decodePlayFile(std::string_view bytes);

/// FNV-1a, 64 bits: the file hashes above (not a guard against tampering, only against mix-ups).
std::uint64_t hashBytes(std::string_view bytes);

/// The step's name as the code spells it ("Spin"), for the recall and the tools.
const char* playStepName(PlayStep step);
