// The play record: the fields the rules own and the play flow shares (spin, trail, offers).
#pragma once

#include "rules/WinPlan.h"

#include <array>

/// The player's holds and the nudges of the coming or current spin.
struct SpinState {
    bool holdsEnabled = false;
    std::array<bool, kReelCount> held{};
    int heldMask = 0;                      // bit r: reel r was held on the last spin
    int consecutiveHolds = 0;              // spins in a row with the same mask over the same stops
    std::array<int, kReelCount> previousHeldCodes{};
    std::array<int, kReelCount> targets{};
    bool nudgesAvailable = false;
    bool nudgePhase = false;               // the player is nudging (set by the play flow)
    int nudgeCount = 0;
    bool bonusNudge = false;
    WinInfo nudgeTarget;                   // best win the offered nudges reach
};

/// Nudges available, nudge phase, nudge count and bonus nudge cleared.
void clearNudgeState(SpinState& spin);
/// Holds withdrawn: holds enabled, held flags, held mask, consecutive holds and previous codes.
void clearHoldFields(SpinState& spin);

/// The feature trail: 8 or more is full, exactly 4 gives the trail bonus.
struct TrailState {
    int position = 0;
    int heldCount = 0;                     // plays the trail has been held; 0 = not held
    std::array<bool, kReelCount> counted{};   // this reel's line number is already added
    bool displayFlag = false;              // the display re-syncs at once
    bool bonusUsed = false;                // the trail bonus was played in this play
};

/// An offer of a win plan row, optionally for a held pair.
struct RowOffer {
    bool set = false;
    int winIndex = 0;
    int heldMask = 0;
};

struct DropInOffer {
    bool set = false;
    int winIndex = 0;
    int reserved = 0;
    int dropDistance = 0;
};

/// A trail offer: the feature tier (0 Dode Vudu, 1 Rovi Diraz, 2 Torbelle bonus) and its prize.
struct TrailOffer {
    bool set = false;
    int tier = 0;
    int prize = 0;
};

/// What the coming play may give; cleared at the start of every round of offers.
struct OfferRecords {
    RowOffer hold3OnAPair;
    RowOffer holdOnWin;
    RowOffer reelWinStraight;
    DropInOffer reelWinDropIn;
    RowOffer reelWinNudgable;
    RowOffer holdAfterNudge;
    bool freeNudges = false;
    TrailOffer trailWinHold;
    TrailOffer trailWinNudge;
    TrailOffer trailWinDropIn;
    TrailOffer trailFour;                  // the trail-four permission
};

struct PlayRecord {
    SpinState spin;
    TrailState trail;
    OfferRecords offers;
    WinInfo lineResult;
    bool featureDueLatch = false;          // kept across plays until a feature is won
    int losingStreak = 0;
    bool nudgesGiven = false;              // the player got nudges in the last play
    bool featureWon = false;               // a feature was won in the last play
    int selectedStake = 100;               // the stake on the win plan panel
};
