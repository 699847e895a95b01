// Where the game's window goes on the monitors RandR reports, and the scaled desk window that
// fits a screen smaller than the cabinet's two displays.
#pragma once

#include <optional>
#include <vector>

/// One monitor in X screen coordinates.
struct MonitorRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

struct WindowPosition {
    int x = 0, y = 0;
    bool operator==(const WindowPosition& o) const { return x == o.x && y == o.y; }
};

/// The window's top-left corner: its lower half on the main monitor (the primary one, else the
/// first) and its upper half on the monitor standing right above it; without such a monitor,
/// the main monitor's top-left corner. No monitors at all: (0, 0).
WindowPosition placeGameWindow(const std::vector<MonitorRect>& monitors, int windowHeight);

struct DeskSize {
    int width = 0, height = 0;
    bool operator==(const DeskSize& o) const { return width == o.width && height == o.height; }
};

/// The screen is smaller than the logical frame: the largest window of the frame's shape that
/// fits it, leaving room for a desktop's panels. Nothing when the whole frame fits.
std::optional<DeskSize> deskSizeForScreen(int screenWidth, int screenHeight, int frameWidth, int frameHeight);
