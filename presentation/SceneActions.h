// Small actions on scene objects for the play states and the screen code. Every one takes a
// missing object (a lookup that found nothing, as in a run without a scene) as a step left undone.
#pragma once

class CAudio;
class CNode2D;
struct Vec3;

void playSound(CAudio* sound);
void loopSound(CAudio* sound);
void stopSound(CAudio* sound);
bool isSoundPlaying(const CAudio* sound);
/// Stops the sound, sets its volume (0..100) and plays it looping.
void restartLooping(CAudio* sound, int volume);
/// Fades the sound to silence over seconds; it stops when silent.
void fadeOutSound(CAudio* sound, float seconds);

/// Sets or clears the node's visible flag.
void showNode(CNode2D* node, bool shown);
/// Visible, or blinking (a blinking button counts in its hidden phase too).
bool isNodeShown(const CNode2D* node);
void setBlink(CNode2D* node, float periodSeconds);
/// Hidden, no blink, no animations, no per-frame function, opacity and slots cleared.
void resetNode(CNode2D* node);
/// The group action reset on every member of the group.
void resetGroup(const char* group);
/// Shows (hides) every member of the group.
void showGroup(const char* group);
void hideGroup(const char* group);
void placeNode(CNode2D* node, float x, float y);

/// Animations appended to the node (nothing is made for a missing node). Timer kinds (delay,
/// show, hide, destroy, play sound) block; the path kinds block when asked.
enum class Blocking { No, Yes };
void animateValue(CNode2D* node, int kind, float from, float to, float seconds, Blocking blocking = Blocking::No);
void animateMove(CNode2D* node, const Vec3& from, const Vec3& to, float seconds, Blocking blocking = Blocking::No);
void animateTimer(CNode2D* node, int kind, float seconds);
/// Removes every animation of the node.
void clearAnimations(CNode2D* node);
/// The node plays its animations every frame (and loses the function once they have all ended).
void playAnimationsEachFrame(CNode2D* node);
