// Two line-and-bar pictures on a plain grid.
#include "LabPlot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Draws a report as two PNG pictures, the return curve and the counts of wins. Both take the same
// path: a surface and its context are made, the data's range goes into a Frame, axes lays out the
// page, the data is drawn through px and py, and save writes the file. axes must run before the
// data is drawn, because it paints the whole page white.
constexpr int kWidth = 960, kHeight = 540;
constexpr double kLeft = 80, kRight = 30, kTop = 50, kBottom = 60;

// Maps data to pixels inside a box 850 wide and 430 high. The y axis is turned over because cairo
// counts downwards: y0 lands on pixel 480 and y1 on 50. Both methods divide by the width of their
// range, so its two ends must differ.
struct Frame {
    double x0, x1, y0, y1;   // data range shown
    double px(double x) const { return kLeft + (x - x0) / (x1 - x0) * (kWidth - kLeft - kRight); }
    double py(double y) const { return kHeight - kBottom - (y - y0) / (y1 - y0) * (kHeight - kTop - kBottom); }
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Uses the colour and font face already set on the context, which is why axes sets both before its
// first label. x and y give the left end of the baseline, not the top corner.
void text(cairo_t* cr, double x, double y, const char* words, double size = 13)
{
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, words);
}

void axes(cairo_t* cr, const Frame& f, const char* title, const char* xLabel, const char* yLabel)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    text(cr, kLeft, 30, title, 16);
    text(cr, kWidth / 2.0 - 40, kHeight - 15, xLabel);
    text(cr, 10, kTop - 12, yLabel);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    cairo_stroke(cr);
    char label[64];
    // Five labels on each axis, at the quarters of the range: 77 to 79 gives 77.00, 77.50, 78.00,
    // 78.50 and 79.00. The x labels are rounded to whole numbers.
    for (int i = 0; i <= 4; ++i) {
        const double y = f.y0 + (f.y1 - f.y0) * i / 4.0;
        std::snprintf(label, sizeof label, "%.2f", y);
        text(cr, 10, f.py(y) + 4, label, 11);
        const double x = f.x0 + (f.x1 - f.x0) * i / 4.0;
        std::snprintf(label, sizeof label, "%.0f", x);
        text(cr, f.px(x) - 20, kHeight - kBottom + 18, label, 11);
    }
}

bool save(cairo_surface_t* surface, const std::filesystem::path& path)
{
    if (cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS)
        return true;
    std::fprintf(stderr, "torbelle-lab: cannot write %s\n", path.c_str());
    return false;
}

bool plotReturn(const LabReport& report, const std::filesystem::path& path)
{
    const auto points = report.curve();
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight), cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    const double setting = report.setup().returnPercentage;
    // The scale shows at least one point on either side of the setting, 77 to 79 for a setting of
    // 78, and grows when a band reaches further.
    double low = setting - 1.0, high = setting + 1.0;
    // With 50 points the scaling starts at index 5; with fewer than ten, no point is skipped.
    for (std::size_t i = points.size() / 10; i < points.size(); ++i) {   // the first tenth swings too widely to scale by
        low = std::min(low, points[i].second.low);
        high = std::max(high, points[i].second.high);
    }
    // The x range is at least 1 wide, so a report without checkpoints still gets its axes and the
    // setting line.
    const Frame f{ 0.0, std::max<double>(1.0, points.empty() ? 1.0 : static_cast<double>(points.back().first)), low, high };
    axes(cr.get(), f, "Return to player as the plays add up, with its 95 % band", "plays", "return %");
    cairo_rectangle(cr.get(), kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    // The early points left out of the scaling are still drawn, so the clip cuts them off at the
    // box instead of letting them run over the labels.
    cairo_clip(cr.get());
    if (!points.empty()) {
        cairo_set_source_rgba(cr.get(), 0.2, 0.4, 0.9, 0.25);
        // The band is one closed shape: forward along the upper ends, then back along the lower
        // ends. The return itself is stroked afterwards, so it lies on top.
        cairo_move_to(cr.get(), f.px(static_cast<double>(points.front().first)), f.py(points.front().second.high));
        for (const auto& [at, e] : points)
            cairo_line_to(cr.get(), f.px(static_cast<double>(at)), f.py(e.high));
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            cairo_line_to(cr.get(), f.px(static_cast<double>(it->first)), f.py(it->second.low));
        cairo_close_path(cr.get());
        cairo_fill(cr.get());
        cairo_set_source_rgb(cr.get(), 0.1, 0.2, 0.7);
        cairo_set_line_width(cr.get(), 1.5);
        cairo_move_to(cr.get(), f.px(static_cast<double>(points.front().first)), f.py(points.front().second.percent));
        for (const auto& [at, e] : points)
            cairo_line_to(cr.get(), f.px(static_cast<double>(at)), f.py(e.percent));
        cairo_stroke(cr.get());
    }
    cairo_set_source_rgb(cr.get(), 0.8, 0.1, 0.1);
    cairo_move_to(cr.get(), f.px(f.x0), f.py(setting));
    cairo_line_to(cr.get(), f.px(f.x1), f.py(setting));
    cairo_stroke(cr.get());
    return save(surface.get(), path);
}

// Plays by win, a bar per amount on a logarithmic count scale.
bool plotWins(const LabReport& report, const std::filesystem::path& path)
{
    const auto sizes = report.winsBySize();
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight), cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    // The map is sorted by win, so its last key is the largest one; dividing by 100 turns pence
    // into pounds.
    const double largest = sizes.empty() ? 1.0 : std::max(1.0, static_cast<double>(sizes.rbegin()->first) / 100.0);
    double mostPlays = 1.0;
    for (const auto& [win, plays] : sizes)
        mostPlays = std::max(mostPlays, static_cast<double>(plays));
    const Frame f{ 0.0, largest * 1.02, 0.0, std::ceil(std::log10(mostPlays)) };
    axes(cr.get(), f, "Plays by win (pounds), log10 of the count", "win in pounds", "log10 plays");
    cairo_set_source_rgb(cr.get(), 0.1, 0.5, 0.2);
    for (const auto& [win, plays] : sizes) {
        const double x = f.px(win / 100.0);
        // A win seen once has a logarithm of 0 and so no height; the extra pixel keeps its bar
        // visible.
        cairo_rectangle(cr.get(), x - 1.5, f.py(std::log10(static_cast<double>(plays))), 3, f.py(0) - f.py(std::log10(static_cast<double>(plays))) + 1);
        cairo_fill(cr.get());
    }
    return save(surface.get(), path);
}

} // namespace

bool plotReport(const LabReport& report, const std::string& folder)
{
    std::error_code error;
    // An error here is not acted on: if the folder cannot be made, writing the pictures fails and
    // save reports it.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path base(folder);
    // Both pictures are tried before the results are joined, so a failure of the first does not
    // stop the second.
    const bool returnSaved = plotReturn(report, base / "return.png");
    const bool winsSaved = plotWins(report, base / "wins.png");
    return returnSaved && winsSaved;
}
