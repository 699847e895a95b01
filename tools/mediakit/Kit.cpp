// Kit output: files, texture pack, contact sheet.
#include "tools/mediakit/Kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Writes the kit's members below one folder and keeps a reduced copy of the pictures passing
// through, later laid out on one contact sheet. Pictures for the texture pack are handed to m_pack
// and reach the disk in finishTexturePack, so that call belongs after the last addPackEntry. The
// contact sheet likewise shows what was kept before it is written. Members may be named with
// backslashes, which pathOf turns into folders.
constexpr int kThumbSize = 150;
constexpr int kCellWidth = 190;
constexpr int kCellHeight = 190;
constexpr int kSheetColumns = 14;

bool endsWith(const std::string& text, const std::string& ending)
{
    // The length check must come first, because the comparison from the back reads ending.size()
    // characters of text.
    if (text.size() < ending.size())
        return false;
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

} // namespace

std::string Kit::pathOf(const std::string& member) const
{
    std::string relative = member;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = std::filesystem::path(m_folder) / relative;
    // An error here is dropped; a folder that could not be made shows up when the file in it is
    // opened.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path.string();
}

void Kit::fail(const std::string& what)
{
    std::fprintf(stderr, "mediakit: %s\n", what.c_str());
    ++m_failures;
}

bool Kit::savePicture(const std::string& member, const Canvas& picture)
{
    const std::string path = pathOf(member);
    // Any ending other than .png, in either letter case, is written as TGA.
    const bool ok = endsWith(member, ".png") ? picture.writePng(path) : picture.writeTga(path);
    if (!ok)
        fail("cannot write " + path);
    keepThumbnail(member, picture);
    return ok;
}

void Kit::addPackEntry(const std::string& entry, std::unique_ptr<Canvas> picture, bool turned)
{
    // The thumbnail has to be taken first, as the move on the next line leaves picture null.
    keepThumbnail("Texpack.tid>>" + entry, *picture);
    m_pack.add(entry, std::move(picture), turned);
}

bool Kit::saveBytes(const std::string& member, const std::string& bytes)
{
    const std::string path = pathOf(member);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed open short-circuits the write, and empty content counts as success because 0 bytes
    // equal 0.
    const bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        return false;
    if (!ok)
        fail("cannot write " + path);
    return ok;
}

bool Kit::finishTexturePack()
{
    const bool ok = m_pack.write(m_folder, "Texpack.tid", "Texpack");
    if (!ok)
        fail("cannot write the texture pack");
    return ok;
}

void Kit::keepThumbnail(const std::string& name, const Canvas& picture)
{
    // Small pictures are never enlarged. A 1024 by 768 frame scales by 150 / 1024 to 150 by 112.
    const double scale = std::min(1.0, static_cast<double>(kThumbSize) / std::max(picture.width(), picture.height()));
    // Very thin pictures would round down to 0, so a side is at least 1 pixel.
    auto thumb = std::make_unique<Canvas>(std::max(1, static_cast<int>(picture.width() * scale)),
                                          std::max(1, static_cast<int>(picture.height() * scale)));
    // The scale must be set before the source, since cairo fixes the source to the transform in
    // force at that moment.
    cairo_scale(thumb->cr(), scale, scale);
    cairo_set_source_surface(thumb->cr(), picture.surface(), 0, 0);
    cairo_paint(thumb->cr());
    m_thumbnails.push_back({name, std::move(thumb)});
}

bool Kit::writeContactSheet(const std::string& path) const
{
    // Rounds up: 15 thumbnails give (15 + 13) / 14 = 2 rows. With none, the sheet still gets one
    // blank row.
    const int rows = static_cast<int>((m_thumbnails.size() + kSheetColumns - 1) / kSheetColumns);
    Canvas sheet(kSheetColumns * kCellWidth, std::max(1, rows) * kCellHeight);
    cairo_t* cr = sheet.cr();
    // A checker shows which parts of a picture are transparent.
    for (int y = 0; y < sheet.height(); y += 10)
        for (int x = 0; x < sheet.width(); x += 10) {
            const double grey = ((x + y) / 10) % 2 ? 0.30 : 0.36;
            cairo_set_source_rgb(cr, grey, grey, grey);
            cairo_rectangle(cr, x, y, 10, 10);
            cairo_fill(cr);
        }
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i) {
        // Cells fill from left to right, then down: index 15 lands in column 1 of row 1, at (190,
        // 190).
        const int cx = static_cast<int>(i % kSheetColumns) * kCellWidth;
        const int cy = static_cast<int>(i / kSheetColumns) * kCellHeight;
        const Canvas& thumb = *m_thumbnails[i].picture;
        cairo_set_source_surface(cr, thumb.surface(), cx + (kCellWidth - thumb.width()) / 2.0, cy + 4);
        cairo_paint(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, cx + 4, cy + kCellHeight - 14);
        std::string name = m_thumbnails[i].name;
        // Lengths are in bytes; a longer name keeps its last 31 after the ellipsis.
        if (name.size() > 32)
            name = "…" + name.substr(name.size() - 31);
        cairo_show_text(cr, name.c_str());
    }
    // A failed write is returned to the caller without being counted through fail.
    return sheet.writePng(path);
}
