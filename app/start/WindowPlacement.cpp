// Placing the window over the monitors.
#include "app/start/WindowPlacement.h"

#include <algorithm>

namespace {

constexpr int kPanelAllowance = 64;   // pixels kept free for a desktop's panels and title bar

// The result points into the caller's vector, which lets placeGameWindow tell the main monitor
// from the others by address.
const MonitorRect* mainMonitor(const std::vector<MonitorRect>& monitors)
{
    for (const MonitorRect& monitor : monitors)
        if (monitor.primary)
            return &monitor;
    return monitors.empty() ? nullptr : &monitors.front();
}

bool standsAbove(const MonitorRect& upper, const MonitorRect& lower)
{
    // Strict comparisons: monitors that share only a side edge or a corner do not overlap.
    const bool overlapsAcross = upper.x < lower.x + lower.width && lower.x < upper.x + upper.width;
    return upper.y + upper.height == lower.y && overlapsAcross;
}

} // namespace

WindowPosition placeGameWindow(const std::vector<MonitorRect>& monitors, int windowHeight)
{
    const MonitorRect* main = mainMonitor(monitors);
    if (!main)
        return {};
    // With the main monitor at (0, 768) and a 1024 x 768 one at (0, 0), a window 1536 high goes to
    // (0, 0).
    for (const MonitorRect& monitor : monitors)
        if (&monitor != main && standsAbove(monitor, *main))
            return {main->x, main->y - windowHeight / 2};
    return {main->x, main->y};
}

std::optional<DeskSize> deskSizeForScreen(int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    if (screenWidth <= 0 || screenHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return std::nullopt;
    if (screenWidth >= frameWidth && screenHeight >= frameHeight)
        return std::nullopt;
    // The floor of an eighth of the frame keeps the height from reaching zero or less on a very
    // low screen.
    const int roomHeight = std::max(screenHeight - kPanelAllowance, frameHeight / 8);
    int height = std::min(roomHeight, frameHeight);
    // On a 1920 x 1080 screen a 1024 x 1536 frame gets height 1016 and width 677, rounded down.
    int width = height * frameWidth / frameHeight;
    // Too wide at that height, so the width rules: a 600 x 1080 screen gives 600 x 900.
    if (width > screenWidth) {
        width = screenWidth;
        height = width * frameHeight / frameWidth;
    }
    return DeskSize{width, height};
}
