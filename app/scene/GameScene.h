// The game's scene, built once before the first attract half: the media table loaded and every
// object placed, layered, grouped and given its per-frame function.
#pragma once

class GameContext;

/// Gives the play record its start values, loads the media table and prepares every object.
/// False (after one log line, with the quit flag set) when the media library loaded nothing.
bool InitialiseGameScene(GameContext& game);

/// The play record's start values, as the scene set-up gives them.
void setPlayRecordStartValues(GameContext& game);
