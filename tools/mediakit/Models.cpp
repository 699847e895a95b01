// Reel models. The cylinder's axis is x; face d (stop d) is its own mesh part with material
// "%d.png" of d + 1, centred at the angle that the game's line angle (base tilt plus d stops)
// turns onto the glass's win line. The reel is wider than its faces are tall: the picture
// covers a square in the middle of the face, so that round symbols stay round, and the strips
// either side repeat the picture's edge columns (its plain background) out to the reel's rims.
#include "tools/mediakit/Models.h"

#include "tools/mediakit/Kit.h"
#include "tools/mediakit/ReelView.h"
#include "tools/mediakit/Symbols.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kStops = static_cast<int>(ReelModel::kStops);
constexpr double kEdgeColumnU = 0.5 / 256;   // the centre of a 256-pixel picture's edge column

struct Vertex {
    double x, y, z, nx, ny, nz, u, v;
};

struct Triangle {
    int a, b, c, material;
};

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

/// One band of a face from x0 to x1 with texture columns u0 to u1.
struct Band {
    double x0, x1, u0, u1;
};

// Face d spans the angles [centre - half stop, centre + half stop]; its texture's top is the upper edge.
void addFace(std::vector<Vertex>& vertices, std::vector<Triangle>& triangles, int stop, int material, double v0, double v1)
{
    const double centre = ReelModel::firstFaceDegrees() - stop * ReelModel::kStopDegrees;
    const double top = radians(centre + ReelModel::kStopDegrees / 2), bottom = radians(centre - ReelModel::kStopDegrees / 2);
    const double n = radians(centre);
    const double ny = std::sin(n), nz = -std::cos(n);
    const double ys[2] = {std::sin(top) * ReelModel::kRadius, std::sin(bottom) * ReelModel::kRadius};
    const double zs[2] = {-std::cos(top) * ReelModel::kRadius, -std::cos(bottom) * ReelModel::kRadius};
    const double rim = ReelModel::halfWidth(), square = ReelModel::halfFaceChord();
    const Band bands[3] = {{-rim, -square, kEdgeColumnU, kEdgeColumnU},
                           {-square, square, 0, 1},
                           {square, rim, 1 - kEdgeColumnU, 1 - kEdgeColumnU}};
    for (const Band& band : bands) {
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({band.x0, ys[0], zs[0], 0, ny, nz, band.u0, v0});
        vertices.push_back({band.x1, ys[0], zs[0], 0, ny, nz, band.u1, v0});
        vertices.push_back({band.x1, ys[1], zs[1], 0, ny, nz, band.u1, v1});
        vertices.push_back({band.x0, ys[1], zs[1], 0, ny, nz, band.u0, v1});
        // Both windings, so the faces show whatever the culling and handedness of the loader.
        triangles.push_back({base, base + 1, base + 2, material});
        triangles.push_back({base, base + 2, base + 3, material});
        triangles.push_back({base, base + 2, base + 1, material});
        triangles.push_back({base, base + 3, base + 2, material});
    }
}

// An ".X" array: its count, then one item a line, "," between items and ";" after the last.
template <typename Item, typename Format>
void appendArray(std::string& out, const char* indent, const std::vector<Item>& items, Format format)
{
    out += indent + std::to_string(items.size()) + ";\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += indent + format(items[i]) + (i + 1 == items.size() ? ";\n" : ",\n");
}

std::string numbers(const char* format, double a, double b, double c = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string meshText(const std::vector<std::string>& textures, const std::vector<Vertex>& vertices,
                     const std::vector<Triangle>& triangles)
{
    std::string out = "xof 0303txt 0032\n\n";
    for (std::size_t m = 0; m < textures.size(); ++m)
        out += "Material Face" + std::to_string(m + 1) + " {\n 1.000000;1.000000;1.000000;1.000000;;\n 0.000000;\n"
               " 0.000000;0.000000;0.000000;;\n 0.000000;0.000000;0.000000;;\n TextureFilename {\n  \"" +
               textures[m] + "\";\n }\n}\n\n";
    const auto face = [](const Triangle& t) { return "3;" + std::to_string(t.a) + "," + std::to_string(t.b) + "," + std::to_string(t.c) + ";"; };
    out += "Frame Reel {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n";
    out += " Mesh ReelMesh {\n";
    appendArray(out, "  ", vertices, [](const Vertex& v) { return numbers("%.6f;%.6f;%.6f;", v.x, v.y, v.z); });
    appendArray(out, "  ", triangles, face);
    out += "  MeshNormals {\n";
    appendArray(out, "   ", vertices, [](const Vertex& v) { return numbers("%.6f;%.6f;%.6f;", v.nx, v.ny, v.nz); });
    appendArray(out, "   ", triangles, face);
    out += "  }\n  MeshTextureCoords {\n";
    appendArray(out, "   ", vertices, [](const Vertex& v) { return numbers("%.6f;%.6f;", v.u, v.v); });
    out += "  }\n  MeshMaterialList {\n   " + std::to_string(textures.size()) + ";\n";
    appendArray(out, "   ", triangles, [](const Triangle& t) { return std::to_string(t.material); });
    for (std::size_t m = 0; m < textures.size(); ++m)
        out += "   {Face" + std::to_string(m + 1) + "}\n";
    out += "  }\n }\n}\n";
    return out;
}

/// One pass of a running mean over 2 * reach + 1 rows, the strip wrapping round as the reel does.
void smearRows(const unsigned char* in, unsigned char* out, int width, int height, int stride, int reach)
{
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int k = -reach; k <= reach; ++k)
                sum += in[((k + height) % height) * stride + x * 4 + c];
            for (int y = 0; y < height; ++y) {
                out[y * stride + x * 4 + c] = static_cast<unsigned char>(sum / (2 * reach + 1));
                sum += in[((y + reach + 1) % height) * stride + x * 4 + c] - in[((y - reach + height) % height) * stride + x * 4 + c];
            }
        }
}

// A strip of symbols smeared along the direction of spin. Its ground is the mean shade of a
// reel face, which a spinning reel shows at every height, so that a reel coming to rest keeps
// its brightness; three passes of a running mean smear each symbol with soft ends, as motion
// does, where one pass leaves hard edges.
void makeBlurTexture(Kit& kit)
{
    constexpr int kWidth = 128, kHeight = 1024;
    Canvas sharp(kWidth, kHeight);
    cairo_t* cr = sharp.cr();
    setColour(cr, Rgb{(Palette::kReelFaceTop.r + Palette::kCream.r) / 2, (Palette::kReelFaceTop.g + Palette::kCream.g) / 2,
                      (Palette::kReelFaceTop.b + Palette::kCream.b) / 2});
    cairo_paint(cr);
    constexpr SymbolArt kOrder[8] = {SymbolArt::Cherry, SymbolArt::Red7, SymbolArt::SingleBar, SymbolArt::Blue7,
                                     SymbolArt::DoubleBar, SymbolArt::Jackpot, SymbolArt::TrebleBar, SymbolArt::Coin1};
    for (int i = 0; i < 8; ++i)
        drawSymbol(cr, kOrder[i], kWidth / 2.0, i * 128 + 64, 110);
    cairo_surface_flush(sharp.surface());
    Canvas blurred(kWidth, kHeight);
    const int stride = cairo_image_surface_get_stride(sharp.surface());
    unsigned char* first = cairo_image_surface_get_data(sharp.surface());
    unsigned char* second = cairo_image_surface_get_data(blurred.surface());
    constexpr int kReach = 24;   // three passes reach as far as one pass of 40 did
    smearRows(first, second, kWidth, kHeight, stride, kReach);
    smearRows(second, first, kWidth, kHeight, stride, kReach);
    smearRows(first, second, kWidth, kHeight, stride, kReach);
    cairo_surface_mark_dirty(blurred.surface());
    kit.savePicture("blurr reel.png", blurred);
}

} // namespace

void makeModels(Kit& kit)
{
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<std::string> textures;
    for (int stop = 0; stop < kStops; ++stop) {
        textures.push_back(std::to_string(stop + 1) + ".png");
        addFace(vertices, triangles, stop, stop, 0.0, 1.0);
    }
    kit.saveBytes("Reel-2.X", meshText(textures, vertices, triangles));

    makeBlurTexture(kit);
    vertices.clear();
    triangles.clear();
    for (int stop = 0; stop < kStops; ++stop)
        addFace(vertices, triangles, stop, 0, stop / double(kStops), (stop + 1) / double(kStops));
    kit.saveBytes("blurr reel model.X", meshText({"blurr reel.png"}, vertices, triangles));
}
