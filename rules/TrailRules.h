// The feature trail's rules on the play record: reset at the spin, counting stops, thresholds.
#pragma once

#include "rules/PlayRecord.h"

inline constexpr int kTrailFull = 8;
inline constexpr int kTrailBonusPosition = 4;

/// Before the outcome is decided: a trail that is not held starts again from 0.
void resetTrailForSpin(PlayRecord& record);
/// A reel has come to rest on code: its trail number is added once per stop.
void countReelStop(PlayRecord& record, int reel, int code);
/// A reel is about to be nudged: the stop the nudge brings in will be counted.
void prepareNudge(PlayRecord& record, int reel);
/// The trail is full, or the line shows a cash symbol on every reel: the feature award starts.
bool startsFeature(const PlayRecord& record, const WinInfo& line);
/// Exactly on 4 with no win, outside the nudge phase and once per play: the trail bonus starts.
bool startsTrailBonus(const PlayRecord& record, const WinInfo& line);
/// The trail goes dark (after the blasts, when a feature starts).
void resetTrail(PlayRecord& record);
/// Start pressed after the stake changed: the trail and its hold are dropped.
void resetTrailForStakeChange(PlayRecord& record);

/// The feature a trail win plays and its planned prize.
struct FeatureChoice {
    int kind = 0;          // 0 Dode Vudu, 1 Rovi Diraz, 2 Torbelle bonus
    int prize = 0;
    bool fromOffer = false;   // false: no source was set (counted as an error by the caller)
};
/// The prize of a feature no trail offer planned, in pence for a 50p play.
inline constexpr int kFallbackFeaturePrize = 100;
/// The first of TrailWin-Hold, TrailWin-Nudge, TrailWin-DropIn and the trail-four permission that
/// is set; none set gives Dode Vudu for fallbackPrize (kFallbackFeaturePrize scaled to the play
/// stake by the payout cycles). A kind outside 0..2 becomes 0.
FeatureChoice chooseFeatureFromOffers(const OfferRecords& offers, int fallbackPrize);
