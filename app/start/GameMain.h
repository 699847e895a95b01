// The game main: graphics start, media package, window placement, instance registration,
// volume, cursor, the launch and exit meters around the main cycle, and the link's shut-down.
#pragma once

#include "app/start/RunEnd.h"
#include "graphics/GEng.h"

#include <memory>
#include <string>

class CX11WindowSystem;
class GameContext;
struct GameArguments;

/// The cabinet's window: the two stacked 1024 x 768 displays as one 1024 x 1536 frame.
inline constexpr int kGameFrameWidth = 1024;
inline constexpr int kGameFrameHeight = 1536;

/// The game's graphics start record: device kind 5, 1024 x 1536 logical and device pixels,
/// 32-bit colour, audio device kind 2, and the window rectangle.
GraphicsStartRecord gameStartRecord(const IntRect* windowRect);

/// The graphics start with what the game joins to it: the audio device opened by the start,
/// the media library's object makers and the sound and clip hooks. False when it failed.
bool startGameGraphics(GraphicsStartRecord& record);
/// Why the graphics start failed: NoGraphics when no video device was made, else NoSound (the
/// start fails only for one of the two).
RunEnd graphicsStartFailure();
/// The media package at packagePath (default "data2.vmz" in the working folder) and its password.
void setGamePackage(const std::string& packagePath = "data2.vmz");

/// Runs the game main; the context (and with it the shell link) is destroyed at its end.
RunEnd gameMain(std::unique_ptr<GameContext>& game, const GameArguments& arguments, CX11WindowSystem& windows);
