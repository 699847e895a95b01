// The three 3D reels on the main screen: build, per-frame motion, lighting, faces and star bursts.
#pragma once

class CNode2D;
class CNode3D;

/// Builds the reel models, faces, camera and shadows and rests them on the saved stops.
void buildReels();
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
/// The two shadow images over the reels (0 the lower, 1 the upper); null until they are built.
CNode2D* reelShadow(int which);
/// A ring of count stars flying out from (x, y); returns the burst's lifetime in seconds.
float starBurst(const char* picture, int count, int x, int y, float speed, bool randomColour, float size);
