// Drawing surfaces of the media kit: cairo images with the kit's few shapes, texts and writers.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

struct Rgb {
    double r, g, b;
};

/// The kit's palette: a dark glass with gold and red.
namespace Palette {
inline constexpr Rgb kNight{0.05, 0.03, 0.10};
inline constexpr Rgb kDeepRed{0.55, 0.02, 0.06};
inline constexpr Rgb kRed{0.90, 0.08, 0.10};
inline constexpr Rgb kBlue{0.10, 0.35, 0.95};
inline constexpr Rgb kGold{1.00, 0.80, 0.20};
inline constexpr Rgb kDarkGold{0.60, 0.42, 0.05};
inline constexpr Rgb kCream{1.00, 0.96, 0.85};
inline constexpr Rgb kBlack{0.02, 0.02, 0.02};
inline constexpr Rgb kGreen{0.10, 0.75, 0.25};
inline constexpr Rgb kSilver{0.80, 0.82, 0.86};
/// A reel face's shade at its upper edge; it lightens to cream at its lower edge.
inline constexpr Rgb kReelFaceTop{0.93, 0.90, 0.82};
} // namespace Palette

/// One ARGB picture being drawn.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    /// Fills the whole picture with magenta, the colour key of pictures without alpha.
    void fillMagenta();
    /// Writes 32-bit TGA (uncompressed, alpha, bottom row first); false on a write failure.
    bool writeTga(const std::string& path) const;
    bool writePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

void setColour(cairo_t* cr, Rgb colour, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
/// A vertical gradient from top to bottom colour over the given rows.
void fillVerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);
/// Bold display text centred on (cx, cy), with a dark outline and a gold or given fill.
void drawLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
               Rgb outline = Palette::kBlack, double outlineWidth = 3.0);
/// Width of a label at that size.
double labelWidth(cairo_t* cr, const std::string& text, double size);
/// The largest size up to size at which the label fits in maxWidth.
double fittedSize(cairo_t* cr, const std::string& text, double size, double maxWidth);
/// A bevelled gold frame inside the rectangle.
void drawGoldFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double thickness);
/// count rays of angular width from (cx, cy) to beyond the picture, the first at angle phase.
void drawRays(cairo_t* cr, double cx, double cy, int count, double phase, double width, Rgb colour, double alpha);
/// A round lamp, lit or unlit, of that colour.
void drawLamp(cairo_t* cr, double cx, double cy, double radius, Rgb colour, bool lit);
