// The fixed numbers of the three bonus features and the trail bonus: feature kinds, the split of
// a prize into repeats, Dode Vudu's tiles and wheel, Rovi Diraz's coin grid, the trail bonus options.
#pragma once

#include <array>

/// Feature kinds, as the trail offers' tiers and the exchange name them.
enum class FeatureKind : int { DodeVudu = 0, RoviDiraz = 1, TorbelleBonus = 2, Count };

struct FeatureInfo {
    FeatureKind kind;
    const char* name;
    const char* entryClip;
    const char* music;
};
inline constexpr std::array<FeatureInfo, 3> kFeatures{{
    { FeatureKind::DodeVudu,      "Dode Vudu",      "EnterGame_CashGrab.avi",  "Sound#CashGrabMusic"  },
    { FeatureKind::RoviDiraz,     "Rovi Diraz",     "EnterGame_LootShoot.avi", "Sound#LootShootMusic" },
    { FeatureKind::TorbelleBonus, "Torbelle bonus", "EnterGame_Torbelle.avi",  "Sound#TorbelleMusic"  },
}};
constexpr bool featuresInOrder()
{
    for (std::size_t i = 0; i < kFeatures.size(); ++i)
        if (static_cast<std::size_t>(kFeatures[i].kind) != i) return false;
    return kFeatures.size() == static_cast<std::size_t>(FeatureKind::Count);
}
static_assert(featuresInOrder());

// Repeats: a prize of kSplitFrom or more may be played in up to four parts, each above kPartAbove.
inline constexpr int kSplitFrom = 500;
inline constexpr int kPartAbove = 600;
inline constexpr int kMaxRepeats = 3;
inline constexpr int kSplitAttempts = 256;

/// A slot's share of the pounds still to split: base + random(range) per cent.
struct SplitShare {
    int base;
    int range;
};
/// By the number of repeats (1 to 3) and the slot (0 to repeats - 1).
inline constexpr std::array<std::array<SplitShare, 3>, 3> kSplitShares{{
    {{ { 25, 60 }, {  0,  0 }, {  0,  0 } }},
    {{ { 25, 50 }, { 15, 40 }, {  0,  0 } }},
    {{ { 25, 50 }, { 15, 40 }, { 30, 60 } }},
}};

// Dode Vudu: nine tiles dealt from a table of thirteen onto a wheel around the top screen's centre.
struct DodeVuduTile {
    const char* texture;
    int value;   // pence; 0 is the Lose tile
};
inline constexpr std::array<DodeVuduTile, 13> kDodeVuduTiles{{
    { "Texpack.tid>>CG_Lose.tga",    0 },
    { "Texpack.tid>>CG_50p.tga",    50 },
    { "Texpack.tid>>CG_£1.tga",    100 },
    { "Texpack.tid>>CG_£2.tga",    200 },
    { "Texpack.tid>>CG_£3.tga",    300 },
    { "Texpack.tid>>CG_£4.tga",    400 },
    { "Texpack.tid>>CG_£5.tga",    500 },
    { "Texpack.tid>>CG_£5.tga",    500 },
    { "Texpack.tid>>CG_£8.tga",    800 },
    { "Texpack.tid>>CG_£8.tga",    800 },
    { "Texpack.tid>>CG_£10.tga",  1000 },
    { "Texpack.tid>>CG_£10.tga",  1000 },
    { "Texpack.tid>>CG_£10.tga",  1000 },
}};
inline constexpr int kDodeVuduWheelTiles = 9;
inline constexpr int kDodeVuduLowestCap = 400;          // the plan caps the tiles, never below this
inline constexpr int kDodeVuduSmallTileValue = 50;      // tiles worth this or less are rationed
inline constexpr int kDodeVuduSmallCapBelow = 500;      // caps below this allow one or two small tiles
inline constexpr int kDodeVuduDraws = 2048;             // draws before any index is accepted
inline constexpr float kDodeVuduRadius = 250.0f;
inline constexpr float kDodeVuduTileDegrees = 40.0f;
inline constexpr float kDodeVuduCentreX = 512.0f, kDodeVuduCentreY = 384.0f;
inline constexpr int kDodeVuduSlowingSteps = 18;

// Rovi Diraz: a grid of 7 x 5 two-pound coins and up to three take-or-leave offers.
inline constexpr int kRoviDirazCoins = 35;
inline constexpr int kRoviDirazColumns = 7;
inline constexpr int kRoviDirazCoinValue = 200;
inline constexpr int kRoviDirazOffers = 3;
inline constexpr int kRoviDirazLeft = 190, kRoviDirazColumnStep = 86;
inline constexpr int kRoviDirazTop = 85, kRoviDirazRowStep = 89;

// The trail bonus: five options picked by chance when the trail stops on exactly 4.
enum class TrailBonusOption : int { Boost = 0, Selector, AddAgain, NumbersInView, SkillShot, Count };

struct TrailBonusOptionInfo {
    TrailBonusOption option;
    const char* shown;          // the name on the message line
    const char* journalEntry;   // the sub-entry of "TrailBonus"
};
inline constexpr std::array<TrailBonusOptionInfo, 5> kTrailBonusOptions{{
    { TrailBonusOption::Boost,         "BOOST",           "Boost"         },
    { TrailBonusOption::Selector,      "SELECTOR",        "Selector"      },
    { TrailBonusOption::AddAgain,      "ADD AGAIN",       "AddAgain"      },
    { TrailBonusOption::NumbersInView, "NUMBERS IN VIEW", "NumbersInView" },
    { TrailBonusOption::SkillShot,     "SKILL SHOT",      "SkillShot"     },
}};
constexpr bool trailBonusOptionsInOrder()
{
    for (std::size_t i = 0; i < kTrailBonusOptions.size(); ++i)
        if (static_cast<std::size_t>(kTrailBonusOptions[i].option) != i) return false;
    return kTrailBonusOptions.size() == static_cast<std::size_t>(TrailBonusOption::Count);
}
static_assert(trailBonusOptionsInOrder());
/// Skill Shot bounces between these trail positions.
inline constexpr int kSkillShotLowest = 4, kSkillShotHighest = 8;
