// Media the game's code names directly, outside the media table: clips, models, texture pack
// entries made by the features and the reels. The game's code and the media kit's checks both
// read these constants.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace GameLocators {

inline constexpr const char* kReelModel = "Reel-2.X";
inline constexpr const char* kBlurredReelModel = "blurr reel model.X";
/// The reel model's face materials, by stop number 1 to 16.
inline constexpr const char* kReelFaceFormat = "%d.png";
inline constexpr int kReelFaces = 16;

inline constexpr std::array<const char*, 3> kFeatureEntryClips{
    "EnterGame_CashGrab.avi", "EnterGame_LootShoot.avi", "EnterGame_Torbelle.avi"};
inline constexpr const char* kYouHaveWonClip = "You have won.avi";
inline constexpr const char* kBonusRepeatClip = "bonus repeat.avi";
inline constexpr const char* kTorbelleBoardClip = "Torbelle_Game.avi";
/// The ring board shows its intro in frames 0 to 24 and one lit segment per frame up to 100.
inline constexpr int kTorbelleBoardFrames = 101;

inline constexpr const char* kBlastFrameFormat = "Texpack.tid>>%d.tga";             // 1 to 15
inline constexpr int kBlastFrames = 15;
inline constexpr const char* kFuseFormat = "Texpack.tid>>fuse%d.tga";               // 1 to 4
inline constexpr const char* kOnePoundSpinFormat = "Texpack.tid>>1 POUND SPIN_%05d.tga";
inline constexpr const char* kTwoPoundSpinFormat = "Texpack.tid>>2 POUND SPIN_%05d.tga";
inline constexpr int kCoinSpinFrames = 21;                                           // 0 to 20
/// Rovi Diraz's coins at rest that carry more than £2 (a £2 coin rests on the spin's frame 0):
/// face i carries 2 x (i + 2) pounds. An offer beyond the grid shares its £2 coins out, so a coin
/// carries more only for offers above £70; the last face, £40, is an offer of £1,400, beyond
/// any feature's prize.
inline constexpr const char* kCoinFaceFormat = "Texpack.tid>>COIN FACE_%05d.tga";
inline constexpr int kCoinFaces = 19;
/// The legend beside Rovi Diraz's title: a coin "= £2", or, when coins carry more, "= FACE".
inline constexpr const char* kTwoPoundLegend = "Texpack.tid>>Coin_equals_TwoPound.tga";
inline constexpr const char* kFaceValueLegend = "Texpack.tid>>Coin_equals_Face.tga";
inline constexpr const char* kTrailBadgeFormat = "Texpack.tid>>Reel_Num%d.tga";     // 1 to 4
inline constexpr const char* kStar = "Texpack.tid>>star_yellow copy.tga";
inline constexpr const char* kReelShadow = "TexPack.tid>>reel_shadow_gradient2.tga";
inline constexpr const char* kYouHaveWonDigitFormat = "Texpack.tid>>yhw_%d.tga";    // 0 to 9
inline constexpr const char* kYouHaveWonPound = "Texpack.tid>>yhw_pound.tga";
inline constexpr const char* kYouHaveWonPoint = "Texpack.tid>>yhw_point.tga";
/// Dode Vudu's tiles, in tile-table order of their first use.
inline constexpr std::array<const char*, 9> kDodeVuduTiles{
    "Texpack.tid>>CG_Lose.tga", "Texpack.tid>>CG_50p.tga", "Texpack.tid>>CG_£1.tga", "Texpack.tid>>CG_£2.tga",
    "Texpack.tid>>CG_£3.tga",   "Texpack.tid>>CG_£4.tga",  "Texpack.tid>>CG_£5.tga", "Texpack.tid>>CG_£8.tga",
    "Texpack.tid>>CG_£10.tga"};

/// Every locator above, formats expanded.
inline std::vector<std::string> allLocators()
{
    std::vector<std::string> out{kReelModel, kBlurredReelModel, kYouHaveWonClip, kBonusRepeatClip, kTorbelleBoardClip,
                                 kStar, kReelShadow, kYouHaveWonPound, kYouHaveWonPoint, kTwoPoundLegend,
                                 kFaceValueLegend};
    auto expand = [&out](const char* format, int from, int to) {
        for (int i = from; i <= to; ++i) {
            char text[128];
            std::snprintf(text, sizeof text, format, i);
            out.emplace_back(text);
        }
    };
    expand(kReelFaceFormat, 1, kReelFaces);
    expand(kBlastFrameFormat, 1, kBlastFrames);
    expand(kFuseFormat, 1, 4);
    expand(kOnePoundSpinFormat, 0, kCoinSpinFrames - 1);
    expand(kTwoPoundSpinFormat, 0, kCoinSpinFrames - 1);
    expand(kCoinFaceFormat, 0, kCoinFaces - 1);
    expand(kTrailBadgeFormat, 1, 4);
    expand(kYouHaveWonDigitFormat, 0, 9);
    out.insert(out.end(), kFeatureEntryClips.begin(), kFeatureEntryClips.end());
    out.insert(out.end(), kDodeVuduTiles.begin(), kDodeVuduTiles.end());
    return out;
}

} // namespace GameLocators
