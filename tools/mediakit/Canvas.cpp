// Canvas: cairo image surfaces and the kit's shared shapes.
#include "tools/mediakit/Canvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Wraps a cairo image surface and its context, writes the finished pixels to TGA or PNG, and
// supplies free functions that draw shapes and labels. The drawing functions take a bare cairo
// context, so they work on a Canvas through cr() or on another context. Some of them leave the
// path, source or font changed for the caller, while the larger ones wrap their work in cairo_save
// and cairo_restore. Measuring and drawing of labels share this face in bold, so a width from
// labelWidth holds for drawLabel.
constexpr const char* kDisplayFace = "DejaVu Sans";

// cairo keeps premultiplied alpha; files want straight alpha.
void unpremultiply(std::uint32_t pixel, std::uint8_t out[4])
{
    // Dividing by alpha restores the straight colour, and adding a / 2 rounds to nearest: a stored
    // 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and alpha
    // 255 changes nothing, so both skip the division.
    const std::uint32_t a = pixel >> 24;
    std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (a != 0 && a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
    }
    // The bytes go out as blue, green, red, alpha, the order of a 32-bit TGA pixel.
    out[0] = static_cast<std::uint8_t>(b);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(r);
    out[3] = static_cast<std::uint8_t>(a);
}

} // namespace

// Members are initialised in the order the class declares them, so m_surface has to stay declared
// before m_cr, which is created from it.
Canvas::Canvas(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    , m_cr(cairo_create(m_surface))
{
}

Canvas::~Canvas()
{
    // The context holds its own reference to the surface, so the pixels are freed once both
    // references are dropped.
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void Canvas::fillMagenta()
{
    cairo_save(m_cr);
    // SOURCE replaces the pixels, alpha included, instead of blending over them. The restore
    // brings back the previous operator for later drawing.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(m_cr, 1, 0, 1);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

bool Canvas::writeTga(const std::string& path) const
{
    // The pixels are read directly below, so cairo must first finish any drawing it still holds
    // back.
    cairo_surface_flush(m_surface);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::uint8_t header[18] = {};
    header[2] = 2;                                   // uncompressed true colour
    // Sizes are 16-bit with the low byte first: a width of 1024 is stored as 0, 4.
    header[12] = static_cast<std::uint8_t>(m_width & 0xFF);
    header[13] = static_cast<std::uint8_t>(m_width >> 8);
    header[14] = static_cast<std::uint8_t>(m_height & 0xFF);
    header[15] = static_cast<std::uint8_t>(m_height >> 8);
    header[16] = 32;
    header[17] = 8;                                  // 8 alpha bits, bottom row first
    std::fwrite(header, 1, sizeof header, file);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(m_width) * 4);
    // cairo keeps the top row first, so the rows are walked backwards to match the order the
    // header announces.
    for (int y = m_height - 1; y >= 0; --y) {
        // Rows are stepped by cairo's stride, not by width * 4, because a row may end in padding.
        // ARGB32 pixels are native-endian 32-bit words, hence the read as uint32_t.
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < m_width; ++x)
            unpremultiply(pixels[x], &row[static_cast<std::size_t>(x) * 4]);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

bool Canvas::writePng(const std::string& path) const
{
    // cairo's PNG writer converts to straight alpha itself, so unpremultiply is not needed here.
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void setColour(cairo_t* cr, Rgb colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The radius is capped at half the shorter side, or the corner arcs would overlap: 100 by 20
    // with radius 15 uses 10.
    const double r = std::fmin(radius, std::fmin(w, h) / 2);
    // Starts a separate outline, so no line is drawn from an earlier current point. The path is
    // only built here; the caller fills or strokes it.
    cairo_new_sub_path(cr);
    // The corners run clockwise from the top right, and cairo joins one arc to the next with a
    // straight side.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillVerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, pattern);
    // Fills the caller's current path and keeps it, so the same shape can be stroked afterwards.
    // Rows outside y0 to y1 take the nearer end colour.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

double labelWidth(cairo_t* cr, const std::string& text, double size)
{
    // The font face and size stay set on the caller's context, as there is no save here.
    cairo_select_font_face(cr, kDisplayFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

double fittedSize(cairo_t* cr, const std::string& text, double size, double maxWidth)
{
    const double width = labelWidth(cr, text, size);
    // Treats width as proportional to size: a label 1200 wide at size 110 with a limit of 960
    // gives 88. Empty text has width 0 and keeps its size, so nothing is divided by zero.
    return width > maxWidth ? size * maxWidth / width : size;
}

void drawLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill, Rgb outline,
               double outlineWidth)
{
    cairo_save(cr);
    cairo_select_font_face(cr, kDisplayFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centres the inked box, not the advance. With height 20 and y_bearing -20 the baseline lands
    // at cy + 10, so the ink spans cy - 10 to cy + 10.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        setColour(cr, outline);
        // A stroke lies half inside the letters, and the fill drawn next covers that half.
        // Doubling the line leaves outlineWidth visible outside.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, cy - size / 2, 0, cy + size / 2);
    // Lightened channels are capped at 1: kGold's green of 0.80 would otherwise become 1.15.
    cairo_pattern_add_color_stop_rgb(shine, 0, std::fmin(1, fill.r + 0.35), std::fmin(1, fill.g + 0.35), std::fmin(1, fill.b + 0.35));
    cairo_pattern_add_color_stop_rgb(shine, 0.55, fill.r, fill.g, fill.b);
    cairo_pattern_add_color_stop_rgb(shine, 1, fill.r * 0.6, fill.g * 0.6, fill.b * 0.6);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    cairo_restore(cr);
}

void drawGoldFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double thickness)
{
    cairo_save(cr);
    // The path is inset by half the thickness so that the stroke's outer edge meets the rectangle:
    // width 100 and thickness 10 put the path at 5 to 95.
    roundedRect(cr, x + thickness / 2, y + thickness / 2, w - thickness, h - thickness, radius);
    cairo_pattern_t* gold = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.93, 0.55);
    cairo_pattern_add_color_stop_rgb(gold, 0.5, Palette::kGold.r, Palette::kGold.g, Palette::kGold.b);
    cairo_pattern_add_color_stop_rgb(gold, 1, Palette::kDarkGold.r, Palette::kDarkGold.g, Palette::kDarkGold.b);
    cairo_set_source(cr, gold);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
    cairo_restore(cr);
}

void drawRays(cairo_t* cr, double cx, double cy, int count, double phase, double width, Rgb colour, double alpha)
{
    for (int i = 0; i < count; ++i) {
        // An even count gives equal steps round the circle: 24 rays start π/12 apart, so a width
        // of π/24 leaves gaps as wide as the rays.
        const double a0 = i * M_PI / (count / 2) + phase, a1 = a0 + width;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 900 * std::cos(a0), cy + 900 * std::sin(a0));
        cairo_line_to(cr, cx + 900 * std::cos(a1), cy + 900 * std::sin(a1));
        cairo_close_path(cr);
        setColour(cr, colour, alpha);
        cairo_fill(cr);
    }
}

void drawLamp(cairo_t* cr, double cx, double cy, double radius, Rgb colour, bool lit)
{
    cairo_save(cr);
    if (lit) {
        // The glow reaches 1.6 times the radius, so a lit lamp needs that much room around its
        // centre.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, radius * 0.2, cx, cy, radius * 1.6);
        cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, 0.8);
        cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0.0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, radius * 1.6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // Unlit lamps use the same shading at 0.28 strength: a red of 0.9 has a highlight of 0.392
    // instead of a capped 1.
    const double k = lit ? 1.0 : 0.28;
    // The small inner circle sits up and to the left inside the lamp's disc, which puts the
    // highlight there.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - radius * 0.3, cy - radius * 0.3, radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(body, 0, std::fmin(1, colour.r * k + 0.5 * k), std::fmin(1, colour.g * k + 0.5 * k),
                                     std::fmin(1, colour.b * k + 0.5 * k));
    cairo_pattern_add_color_stop_rgb(body, 1, colour.r * k * 0.6, colour.g * k * 0.6, colour.b * k * 0.6);
    cairo_set_source(cr, body);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_restore(cr);
}
