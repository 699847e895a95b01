// Hooks through which other subsystems join the frame and the animations without graphics
// depending on them, and the game's lists of transient nodes.
#pragma once

#include <vector>

class CNode2D;
class CNode3D;

/// What a sound animation asks of a sound object the media library looked up.
enum class SoundAction { Play, PlayLooping, Stop };
using SoundActionHook = void (*)(void* sound, SoundAction action);
/// Installed by the audio device; null: sound animations find nothing to play.
void setSoundActionHook(SoundActionHook hook);
SoundActionHook getSoundActionHook();

/// The 3D sound listener: installed by the audio device; the frame moves it with the camera.
using ListenerHook = void (*)(float x, float y, float z);
void setListenerHook(ListenerHook hook);
ListenerHook getListenerHook();

/// Image and model nodes the game made during play (not media library objects); a destroy
/// animation takes its node off these lists. Main thread.
std::vector<CNode2D*>& transientImageNodes();
std::vector<CNode3D*>& transientModelNodes();
/// Destroys every transient node and empties both lists.
void destroyTransientNodes();
