// The media kind a locator implies, read from its ending.
#pragma once

/// Values are stored in the media registry and compared by the game; keep the numbers.
enum class MediaKind : int {
    None = -1,      // the locator has no "."
    Image = 0,
    Model = 1,
    Rectangle = 2,
    Audio = 3,
    Video = 4,
    Text = 5,
    Other = 9,
};

/// The kind of a locator: its text from the last "." is tested, without regard to case and over
/// each ending's own length, against the image, model, rectangle, audio, video and text endings
/// in that order; a locator holding ".ttf::" or ".TTF::" is text. Null or no "." gives None.
MediaKind MediaKindOf(const char* locator);

/// True when text ends in word, compared without regard to (ASCII) case.
bool endsWithNoCase(const char* text, const char* word);
