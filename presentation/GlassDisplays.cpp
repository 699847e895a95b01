// The glass displays: money figures repainted on change (and once a second), the message line
// painted once per message, the return percentage painted once per run.
#include "presentation/GlassDisplays.h"

#include "engine/DeadlineTimer.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "graphics/CText2D.h"
#include "presentation/PresentationContext.h"
#include "presentation/SceneActions.h"
#include "presentation/SceneLookup.h"
#include "shell/ShellLink.h"

#include <cstdarg>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr const char* kFontName = "Glass#FontNo1";
constexpr const char* kMessageName = "Glass#Message";
constexpr int kMoneyHeight = 40;           // the money figures take the largest size this high
constexpr int kModeTextWidth = 333, kModeTextHeight = 58;   // the mode text is fitted to this
constexpr float kRefreshSeconds = 1.0f;    // an unchanged figure is still repainted this often

/// How a display paints: fill and outline colours (ARGB), outline offset, size (0: fitted).
struct GlassStyle {
    std::uint32_t fill;
    std::uint32_t outline;
    int outlineOffset;
    int size;
};
constexpr GlassStyle kMoneyStyle{0xFFFF0000, 0xFFFFFFFF, 2, 0};
constexpr GlassStyle kMessageStyle{0xFFFF0000, 0xFFFFFF00, 2, 32};
constexpr GlassStyle kRtpStyle{0xFF000000, 0xFFFFFFFF, 1, 16};

DeadlineTimer expiredTimer()
{
    DeadlineTimer timer;
    timer.expireNow();
    return timer;
}

/// What the displays last showed, for the whole run (main thread). The figures start at -1 so
/// that the first frame always paints.
struct GlassState {
    int creditShown = -1;
    int bankFigureShown = -1;              // bank + unreported win
    int winFigureShown = -1;
    int bankLastPulsed = -1;
    std::optional<DeadlineTimer> creditRefresh;   // made, expired, on the display's first frame
    std::optional<DeadlineTimer> bankRefresh;
    char message[kMessageCharacters + 1] = {};    // waiting to be painted at the line's next frame
    char messageShown[kMessageCharacters + 1] = {};   // on the line until cleared or its time is up
    DeadlineTimer messageTimer = expiredTimer();
    bool rtpPainted = false;
};

GlassState& glass()
{
    static GlassState state;
    return state;
}

DeadlineTimer& refreshTimer(std::optional<DeadlineTimer>& timer)
{
    if (!timer) {
        timer.emplace();
        timer->expireNow();
    }
    return *timer;
}

const ShellValues& shellValues() { return presentationContext().shell->values(); }

void applyStyle(CText2D& text, const GlassStyle& style)
{
    text.m_fillColour = style.fill;
    text.m_outline = true;
    text.m_outlineColour = style.outline;
    text.m_outlineDx = text.m_outlineDy = style.outlineOffset;
    if (style.size > 0)
        text.m_size = style.size;
}

/// Paints pence as pounds and pence, without a currency sign, at the largest size that fits.
void paintMoney(CText2D& text, CNode2D* node, int pence)
{
    applyStyle(text, kMoneyStyle);
    PaintIntoNode(&text, node, -1, kMoneyHeight, "%d.%02d", pence / 100, pence % 100);
}

/// The node swells to 1.2 over seconds and settles back once, over twice that.
void swell(CNode2D* node, float seconds)
{
    node->RemoveAnimation();
    node->AddAnimation(CreateAnimation(kAnimScale, 1.0f, 1.2f, seconds, false, true, false));
}

void hideAndRelease(CNode2D* node)
{
    node->m_visible = false;
    node->ReleaseImage();
}

} // namespace

bool creditGlassFrame(CNode2D* node)
{
    PlayAnimations(node, -1, -1, 1);
    GlassState& state = glass();
    DeadlineTimer& timer = refreshTimer(state.creditRefresh);
    const int credit = shellValues().credit.load();
    if (!timer.expired() && credit == state.creditShown)
        return true;
    const bool rising = credit > state.creditShown;
    state.creditShown = credit;
    CText2D* text = findText(kFontName);
    if (text == nullptr)
        return true;
    paintMoney(*text, node, credit);
    if (rising)
        swell(node, 0.25f);
    timer.start(kRefreshSeconds);
    return true;
}

bool bankGlassFrame(CNode2D* node)
{
    PlayAnimations(node, -1, -1, 1);
    GlassState& state = glass();
    DeadlineTimer& timer = refreshTimer(state.bankRefresh);
    const int bankFigure = shellValues().bank.load() + presentationContext().shell->getUnreportedWin();
    const int winFigure = presentationContext().flags->bankWinFigure;
    if (!timer.expired() && bankFigure == state.bankFigureShown && winFigure == state.winFigureShown)
        return true;
    state.winFigureShown = winFigure;
    state.bankFigureShown = bankFigure;
    const int shown = bankFigure + winFigure;
    if (CText2D* text = findText(kFontName)) {
        paintMoney(*text, node, shown);
        timer.start(kRefreshSeconds);
    }
    // Unlike the credit, the bank swells on every change, downwards too.
    if (shown != state.bankLastPulsed) {
        swell(node, 0.25f);
        state.bankLastPulsed = shown;
    }
    return true;
}

void showMessage(float seconds, const char* format, ...)
{
    GlassState& state = glass();
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(state.message, sizeof state.message, format, args);
        va_end(args);
    }
    // An empty text would leave the last message's picture on the glass: it clears instead.
    if (format == nullptr || state.message[0] == '\0') {
        clearMessage();
        return;
    }
    std::memcpy(state.messageShown, state.message, sizeof state.messageShown);
    showNode(findImage(kMessageName), true);
    state.messageTimer.start(seconds);
}

void holdMessage()
{
    GlassState& state = glass();
    state.message[0] = '\0';
    state.messageShown[0] = '\0';
    showNode(findImage(kMessageName), true);
    state.messageTimer.start(-1.0f);
}

void showModeText(const char* text, int size)
{
    CText2D* font = findText(kFontName);
    CNode2D* line = findImage(kMessageName);
    if (!font || !line)
        return;
    font->m_fillColour = 0xFF000000;
    font->m_spareColours[0] = font->m_outlineColour;
    font->m_spareInts[0] = font->m_outline ? 1 : 0;
    font->m_spareInts[1] = font->m_outlineDx;
    font->m_spareInts[2] = font->m_outlineDy;
    font->m_outline = true;
    font->m_outlineColour = 0xFFFFFFFF;
    font->m_outlineDx = font->m_outlineDy = 3;
    font->m_size = size;
    PaintIntoNode(font, line, kModeTextWidth, kModeTextHeight, "%s", text);
    holdMessage();
}

void clearMessage()
{
    GlassState& state = glass();
    if (CNode2D* node = findImage(kMessageName))
        hideAndRelease(node);
    state.message[0] = '\0';
    state.messageShown[0] = '\0';
    state.messageTimer.expireNow();
}

const char* shownMessage()
{
    GlassState& state = glass();
    return state.messageTimer.expired() ? "" : state.messageShown;
}

void pulseMessage(float period)
{
    if (CNode2D* node = findImage(kMessageName))
        swell(node, period * 0.5f);
}

bool messageGlassFrame(CNode2D* node)
{
    PlayAnimations(node, -1, -1, 1);
    GlassState& state = glass();
    if (state.message[0] != '\0') {
        if (CText2D* text = findText(kFontName)) {
            applyStyle(*text, kMessageStyle);
            PaintIntoNodeCentred(text, node, "%s", state.message);
        }
        state.message[0] = '\0';
        return true;
    }
    if (state.messageTimer.expired()) {
        hideAndRelease(node);
        state.messageShown[0] = '\0';
        state.messageTimer.start(-1.0f);   // so that it does not expire again
    }
    return true;
}

bool rtpGlassFrame(CNode2D* node)
{
    PlayAnimations(node, -1, -1, 1);
    GlassState& state = glass();
    const int percentage = shellValues().returnPercentage.load();
    if (percentage <= 0 || state.rtpPainted)
        return true;
    // Painted once per run: a later report does not change it.
    if (CText2D* text = findText(kFontName)) {
        applyStyle(*text, kRtpStyle);
        PaintIntoNodeCentred(text, node, "%d", percentage);
        state.rtpPainted = true;
    }
    return true;
}

void resetGlassDisplays()
{
    glass() = GlassState{};
}
