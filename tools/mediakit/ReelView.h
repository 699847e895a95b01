// The reels as the game shows them: its camera and reel placement, projected onto the logical
// screen, so that the reel models and the main glass's reel window are made to fit each other.
#pragma once

/// Model units of the reel models (the game scales the nodes by 0.19).
namespace ReelModel {
inline constexpr double kRadius = 13.7;
inline constexpr double kStops = 16;
inline constexpr double kStopDegrees = 360.0 / kStops;
/// Half the chord of one face: a symbol square on the face is as wide as this, twice.
double halfFaceChord();
/// Half the reel's width: the three reels stand 1.6 apart and almost touch.
double halfWidth();
/// The angle (degrees, the model's own, about its axis x from straight at the camera side -z)
/// at which the face of stop 0 is centred, so that the game's line angle turns each stop's face
/// centre onto the glass's win line.
double firstFaceDegrees();
} // namespace ReelModel

/// The glass's reel window in screen pixels (the main screen starts at y 768).
struct ReelWindow {
    double left, top, right, bottom;
    double dividers[2];       // centres of the uprights between reels 1 and 2, and 2 and 3
    double dividerWidth;
    double winLine;           // y of the win line
};

/// The window that shows nothing but reel: inside the outer edges of the outer reels at every
/// height it spans, uprights over the two narrow gaps between the reels.
const ReelWindow& reelWindow();
