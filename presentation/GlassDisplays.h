// The painted glass displays (credit, bank, message line, return percentage) and the message
// operations every flow uses.
#pragma once

class CNode2D;

/// The longest message the line holds; a longer one is cut.
inline constexpr int kMessageCharacters = 63;

/// Shows a message for seconds (negative: until cleared or replaced); no format, or a format
/// that gives no text, clears it. Glass texts are single-byte: the pound sign is "\xA3".
void showMessage(float seconds, const char* format, ...) __attribute__((format(printf, 2, 3)));
void clearMessage();
/// The text the message line shows now: "" once it is cleared, replaced by a hand-painted
/// picture or its time is up.
const char* shownMessage();
/// Shows the message line with the picture painted into it by hand, with no time limit.
void holdMessage();
/// The shell's mode text outside live play: black with a white outline at size, fitted to the
/// message line and held there; the font's own outline is kept in its spare fields.
void showModeText(const char* text, int size);
/// The message swells and settles once over period seconds.
void pulseMessage(float period);

/// Per-frame functions of "Glass#Credit", "Glass#Bank", "Glass#Message" and "Rtp#Message".
bool creditGlassFrame(CNode2D* node);
bool bankGlassFrame(CNode2D* node);
bool messageGlassFrame(CNode2D* node);
bool rtpGlassFrame(CNode2D* node);

/// Back to the start of a run: every display paints at its next frame, the return percentage
/// included, and the message line is empty.
void resetGlassDisplays();
