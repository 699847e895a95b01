// Shelf packing of the texture pack: tallest entries first, rows left to right, new sheet when full.
#include "tools/mediakit/TexturePackBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Collects named pictures and packs them into square sheets, written as PNG files with a text
// index of where each one lies. add only stores the entries; write does the rest: it turns the
// marked ones, sorts by stored height, assigns positions, then paints each sheet and its index
// lines. write changes no member.
constexpr int kSheetSize = 2048;
constexpr int kPadding = 2;     // keeps filtering from bleeding between neighbours

// entry is an index into m_entries; w and h are the stored size, after any turn and without
// padding.
struct Placement {
    std::size_t entry;
    int sheet, x, y, w, h;
};

// A turned entry is stored rotated by 90 degrees clockwise; its stored size swaps.
std::unique_ptr<Canvas> turnedCopy(const Canvas& picture)
{
    auto turned = std::make_unique<Canvas>(picture.height(), picture.width());
    cairo_t* cr = turned->cr();
    // The quarter turn swings the picture to the left of the origin, so it is first shifted right
    // by its height. The old top left corner ends up at the top right.
    cairo_translate(cr, picture.height(), 0);
    cairo_rotate(cr, M_PI / 2);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_paint(cr);
    return turned;
}

} // namespace

void TexturePackBuilder::add(const std::string& name, std::unique_ptr<Canvas> picture, bool turned)
{
    m_entries.push_back({name, std::move(picture), turned});
}

bool TexturePackBuilder::write(const std::string& folder, const std::string& indexName,
                               const std::string& sheetBase) const
{
    std::vector<std::unique_ptr<Canvas>> stored;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        stored.push_back(m_entries[i].turned ? turnedCopy(*m_entries[i].picture) : nullptr);
        order.push_back(i);
    }
    // stored holds a canvas only for turned entries and null for the rest, which are read from
    // m_entries directly.
    auto storedOf = [&](std::size_t i) -> const Canvas& { return stored[i] ? *stored[i] : *m_entries[i].picture; };
    // Being stable, the sort keeps entries of equal height in the order they were added, so the
    // same input gives the same layout.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return storedOf(a).height() > storedOf(b).height();
    });

    std::vector<Placement> placements;
    int sheet = 0, x = 0, y = 0, rowHeight = 0;
    for (std::size_t i : order) {
        const Canvas& picture = storedOf(i);
        const int w = picture.width() + kPadding, h = picture.height() + kPadding;
        // A full row starts the next one below its tallest picture. Pictures 620 wide take 622
        // each, so three fit and the fourth wraps.
        if (x + w > kSheetSize) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        // Checked after the row wrap, which may have moved y. A stored picture may be at most 2046
        // on each side, as even a new sheet can't hold more with padding.
        if (y + h > kSheetSize) {
            ++sheet;
            x = y = rowHeight = 0;
        }
        placements.push_back({i, sheet, x, y, picture.width(), picture.height()});
        x += w;
        rowHeight = std::max(rowHeight, h);
    }

    std::FILE* index = std::fopen((folder + "/" + indexName).c_str(), "w");
    if (!index)
        return false;
    bool ok = true;
    for (int s = 0; s <= sheet; ++s) {
        Canvas sheetCanvas(kSheetSize, kSheetSize);
        const std::string sheetName = sheetBase + std::to_string(s + 1) + ".png";
        for (const Placement& p : placements) {
            if (p.sheet != s)
                continue;
            // The offset places the picture; paint then leaves the rest of the sheet alone, since
            // a surface is transparent beyond its bounds.
            cairo_set_source_surface(sheetCanvas.cr(), storedOf(p.entry).surface(), p.x, p.y);
            cairo_paint(sheetCanvas.cr());
            // name, sheet, left, top, right, bottom, four ignored reals, turned
            std::fprintf(index, "%s, %s, %d, %d, %d, %d, 0.0, 0.0, 0.0, 0.0, %d\n", m_entries[p.entry].name.c_str(),
                         sheetName.c_str(), p.x, p.y, p.x + p.w, p.y + p.h, m_entries[p.entry].turned ? 1 : 0);
        }
        // writePng comes before ok, so a failed sheet doesn't keep later ones from being written.
        ok = sheetCanvas.writePng(folder + "/" + sheetName) && ok;
    }
    // Closing comes first so that it happens even after a failed sheet, and so that index data
    // that can't be flushed also returns false.
    return std::fclose(index) == 0 && ok;
}
