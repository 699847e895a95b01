// The three 3D reels on the main screen: build, per-frame motion, lighting, faces and star bursts.
#pragma once

namespace irr::video { class ITexture; }

class CNode2D;
class CNode3D;
class ReelSet;

/// Builds the reel models, faces, camera and shadows and rests them on the saved stops.
void buildReels();
/// Frees the reel models, their badged textures and the shadows (before the video device closes).
void releaseReels();
/// Frame callback of each reel's model node.
bool reelFrame(CNode3D* node, int reserved);
void setReelsLit(bool lit);
/// step false: light the reels and restart the 10 s timer; step true: alternate when it expired.
void alternateLit(bool step);
void pulseHeldReel(int reel);
void resetHeldReels();
/// The face of that stop is drawn blank until showLineFaces gives it back.
void hideFace(int reel, int stop);
void showLineFaces();
/// A ring of count stars flying out from (x, y); returns the burst's lifetime in seconds.
float starBurst(const char* picture, int count, int x, int y, float speed, bool randomColour, float size);

/// One stop's face of a reel model: its material and the texture the build gave it.
struct ReelFace {
    int material = -1;                              // -1: the model has no face for this stop
    irr::video::ITexture* texture = nullptr;        // null: the face keeps the model's own
};
/// The face table entry of reel 0..2, stop 0..15 (an empty entry outside).
const ReelFace& reelFace(int reel, int stop);
/// The model and the blurred model of reel 0..2; null outside or before the build.
CNode3D* reelModel(int reel);
/// Puts the reels at these stops at once, the models snapping there at their next frame (a
/// restored play, the recall).
void snapReelsTo(ReelSet& reels, const int* stops);
CNode3D* blurredReelModel(int reel);
/// The two shadow images of the win presentation: 0 the lower, 1 the upper (flipped); null before the build.
CNode2D* reelShadow(int index);
